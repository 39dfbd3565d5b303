// Field editors on the program's event queue: eStringEditor takes its keys
// from zEQ, and each typed editor turns a value into text with its own
// format, edits it with its own accepted characters and turns it back.
//
// A typed editor's edit takes the screen position, the caller's value, for
// the real-number editors the decimals, and the key with which the user
// opened the field (0 for none), and returns sedit_esc, sedit_enter,
// sedit_up or sedit_down. Numbers are converted back whatever the ending
// key, so the opening key stays even after Esc; texts are copied back only
// when the edit did not end with Esc.
#pragma once

#include "editors/sedit.h"

#include <cstdint>

class eStringEditor : public zStringEditor {
  public:
    using zStringEditor::zStringEditor;

    // Keys from the event queue; a right-button release, the break key and
    // the timer running out count as Esc; every other event is dropped.
    uint16_t command_source() override;
    // The base edit with the text cursor shown and the mouse pointer hidden.
    int edit(int row, int col, char* text, int show, int start, uint16_t single_key = 0);

  protected:
    // Applies the opening key at the first position, then edits
    // interactively from where that left the cursor.
    int open_and_edit(int row, int col, char* text, uint16_t key);
};

class Freq_editor : public eStringEditor {
  public:
    using eStringEditor::eStringEditor;
    int filter(uint8_t ch, const char* text, int pos) override;
    int edit(int row, int col, double* mhz, uint16_t key = 0);
};

class Number_editor : public eStringEditor {
  public:
    using eStringEditor::eStringEditor;
    int filter(uint8_t ch, const char* text, int pos) override;
    int edit(int row, int col, int16_t* value, uint16_t key = 0);
};

class Unsigned_editor : public eStringEditor {
  public:
    using eStringEditor::eStringEditor;
    int filter(uint8_t ch, const char* text, int pos) override;
    int edit(int row, int col, uint16_t* value, uint16_t key = 0);
};

class Double_editor : public eStringEditor {
  public:
    using eStringEditor::eStringEditor;
    int filter(uint8_t ch, const char* text, int pos) override;
    int edit(int row, int col, double* value, int decimals, uint16_t key = 0);
};

class Pos_Double_editor : public eStringEditor {
  public:
    using eStringEditor::eStringEditor;
    int filter(uint8_t ch, const char* text, int pos) override;
    int edit(int row, int col, double* value, int decimals, uint16_t key = 0);
};

// Seven digits. The caller's buffer holds at least 8 bytes.
class NTagEditor : public eStringEditor {
  public:
    using eStringEditor::eStringEditor;
    int filter(uint8_t ch, const char* text, int pos) override;
    int edit(int row, int col, char* tag, uint16_t key = 0);
};

// Eight characters, letters in upper case. The caller's buffer holds at
// least 9 bytes.
class TagEditor : public eStringEditor {
  public:
    using eStringEditor::eStringEditor;
    int filter(uint8_t ch, const char* text, int pos) override;
    uint16_t convertor(uint16_t key, const char* text, int pos) override;
    int edit(int row, int col, char* tag, uint16_t key = 0);
};

// Sixteen printable characters. The caller's buffer holds at least 17 bytes.
class MsgEditor : public eStringEditor {
  public:
    using eStringEditor::eStringEditor;
    int edit(int row, int col, char* msg, uint16_t key = 0);
};
