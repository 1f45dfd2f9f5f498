// What differs between the native and the Windows cxunzip: how command-line texts become
// the engine's ANSI texts, and how the engine's texts reach the console.
#pragma once

#include <stdio.h>
#include <string>

// Prepares the platform (the Windows build loads the string table). 
void StartConsole();
// An argument as ANSI text; false when it cannot be represented.
bool ArgumentToAnsi(const char *argument, std::string &ansi);
// One line of an engine text (ANSI) and of an entry name (OEM bytes as the engine holds
// them), each as the platform shows such text.
void WriteTextLine(FILE *stream, const char *text);
void WriteName(FILE *stream, const char *name);
