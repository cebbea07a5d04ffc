#pragma once
// The bundle: the program file with its item table pointing into the bundle
// itself, followed by every item file, back to back.
#include <QString>

// Writes the bundle next to the program file (same name, ".prz"). False,
// with a message and no bundle left behind, when the program file cannot be
// read, its table does not match its size or holds more than 96 entries, or
// an item file is missing, unreadable or outside the folder.
bool pack_program_bundle(const QString& program_file_path);
