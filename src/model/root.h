#pragma once
// The root of the model and its screens. The root is the application's state:
// commands and windows reach it through current_screen(); the file formats
// are handed the screen they read or write instead.
#include "records.h"

extern media_edt_struct* media_edt;  // the root; null until created

// The screen every command acts on (null before the root exists).
screen_struct* current_screen();

bool create_media_edt();
// Creates the root once per run (a second call does nothing).
void ensure_media_edt();
// Frees the root and everything under it and lets ensure_media_edt run again
// (shutdown and tests).
void destroy_media_edt();

// A new screen after the current one, made current, with its defaults.
bool add_screen(media_edt_struct* root, int unused = 0);
