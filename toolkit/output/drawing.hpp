// The drawing operations: colour, cursor, text and formatted text with
// colour codes, the clear screen. Each sends its bytes to the caller through
// the output buffer and draws the same on the local screen.
#pragma once

#include <cstddef>
#include <cstdint>

// The colour attribute last put into effect on the caller's screen, -1 while
// no colour has been sent.
extern int16_t CurrentAttribute;

// Output. Everything sent to the caller is drawn on the local screen too
// (the toolkit's 80 x 25 model, which windows restore from and the sysop's
// console shows). In local mode only the local screen changes.
// Clears the caller's screen and the local text window (rows 1-23) with a
// form feed, in the colour in effect, and sends that colour again.
void DoorClearScreen();
// Moves the cursor, rows and columns from 1: ESC [ row ; column H for an
// ANSI caller, the four bytes 22 8 row column for an AVATAR caller.
// LastError 3 for a row or column below 1, 2 for a caller in neither mode
// (nothing is sent).
void DoorSetCursor(int row, int column);
// DoorSetAttribute(foreground + 16 * background).
void DoorSetColour(int foreground, int background);
// Puts a PC colour attribute (bits 0-2 foreground, 3 bright, 4-6 background,
// 7 flashing) into effect: the shortest ANSI change from CurrentAttribute
// (ESC [ ... m), or the three bytes 22 1 attribute for an AVATAR caller;
// nothing when it is in effect already. -1 does nothing; LastError 2 for a
// caller in neither mode.
void DoorSetAttribute(int attribute);
// Sends the bytes as they are; echo_locally draws them on the local screen.
void DoorDisplay(const char* buffer, size_t length, bool echo_locally);
void DoorDisplayString(const char* text);
// Formats as printf does (511 characters at most) and applies colour codes
// between backticks: `bright white on blue` gives attribute 0x1f through
// DoorSetAttribute. Colour words: black, blue, green, cyan, red, magenta,
// yellow or brown, white or grey, with bright and flashing; the first colour
// is the foreground, a later one the background; other words are ignored.
// LastError 1 when its buffer cannot be had (nothing is sent).
void DoorPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
