#pragma once
// The bundle: the program file with its item table pointing into the bundle
// itself, followed by every item file, back to back.
#include <QString>

// Writes the bundle next to the program file (same name, ".prz"). False,
// with a message and no bundle left behind, when the program file cannot be
// read, its table is out of range, or an item file is missing or unreadable.
bool pack_program_bundle(const QString& program_file_path);
