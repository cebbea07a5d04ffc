#pragma once
// The program's own texts of section "Message" of a language file: each is
// its key, its English text (what a language file without the key shows) and
// its own Chinese text (shown without a language file), read through the
// language layer of services.h. Every key is in both language files.
#include <QString>

struct message_text {
    const char* key;
    const char* english;
    const char16_t* own;
};

QString language_text_or(const message_text& text);

// The caption of the program's questions.
inline constexpr message_text kPromptCaption{"Prompt", "Prompt", u"提示"};

// A path that a file record cannot hold, named (the project's keeping and
// the subtitle page both say it).
inline constexpr message_text kPathNotStorable{"PathNotStorable",
                                               "%1: the path is too long or holds characters that cannot be stored!",
                                               u"%1: 文件路径过长或含有无法识别的字符!"};
