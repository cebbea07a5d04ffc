// HTML as other programs put it on the clipboard, made fit for the subtitle
// and for the editor, inserted into a document and that document exercised.
#include "fuzz_support.h"
#include "richtext_check.h"

#include "platform/richtext/paste.h"
#include "platform/richtext/text_document.h"

#include <QMimeData>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    QMimeData clipboard;
    clipboard.setData(QStringLiteral("text/html"), fuzz::bytesOf(data, size));
    for (richtext::PasteTarget target : {richtext::PasteTarget::Subtitle, richtext::PasteTarget::Editor}) {
        richtext::PasteRules rules;
        rules.target = target;
        rules.palette = {0x0000FF, 0x00FF00, 0x00FFFF};
        const std::unique_ptr<richtext::TextDocument> pasted = richtext::pastedDocument(clipboard, rules);
        if (!pasted) continue;
        richtext::TextDocument box;
        richtext::setupDocument(&box);
        QTextCursor caret(&box);
        caret.insertText(QStringLiteral("ab"));
        caret.setPosition(1);
        richtext::insertDocument(caret, *pasted);
        fuzz::exerciseDocument(&box);
    }
    return 0;
}
