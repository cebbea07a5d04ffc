/*
 * Puts a document the reader accepted through the shared rich-text paths: a character walk, both
 * writers, the paginator drawing its first and last pages into a 64 by 32 bitmap, then both
 * readers.
 */
#include "richtext_check.h"

#include "platform/gfx/canvas.h"
#include "platform/richtext/document.h"
#include "platform/richtext/paginator.h"
#include "platform/richtext/rtf.h"
#include "platform/richtext/rvt.h"

#include <cstdlib>

namespace fuzz {

void exerciseDocument(QTextDocument* doc) {
    richtext::characterWalk(doc);
    const QByteArray rvt = richtext::saveRvt(doc);
    const QByteArray rtf = richtext::writeRtf(doc);
    {
        richtext::Paginator p(doc, 64);
        const int pages = p.paginate(32);
        gfx::Bitmap page(64, 32);
        p.drawPage(0, page);
        p.drawPage(pages - 1, page);
    }
    // What this program writes it must read back.
    QTextDocument again;
    // A failed RVT read aborts the run; the RTF read's result goes unchecked.
    if (!richtext::loadRvt(&again, rvt)) std::abort();
    QTextDocument fromRtf;
    richtext::readRtf(&fromRtf, rtf);
}

}  // namespace fuzz
