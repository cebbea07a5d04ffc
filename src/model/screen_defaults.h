#pragma once
// What a new screen, its controller record and a new program start with: limits, link and
// network settings, timer slots, the relay-server account and the controller
// type read from "led.ctl" next to the program (the built-in type when that
// file is missing).
#include <QDate>
#include <QString>

#include "records.h"

bool init_screen(screen_struct* screen);
bool init_play_list(play_list_struct* list);

// Server defaults of a new controller record; the workspace may replace them
// from its settings before the root is made.
struct server_defaults {
    QString domain;
    QString name;
    QString password;
};
server_defaults& new_screen_server_defaults();
// The values a new controller record has when no setting replaces them.
const server_defaults& builtin_server_defaults();

// The name, border, schedule (from `today` to the same day a year later,
// always), play mode and spoken-text settings of a new program.
void init_program(program_struct* program, const QString& name, const QDate& today);

// The border settings a new program or region starts with: first colour,
// single-colour mode, style 0, action 1 and speed 0 on every side, no picture.
void init_border(u8& colour, u8& mode, u8& style, u8 (&action)[4], u8 (&speed)[4], QString& picture);
