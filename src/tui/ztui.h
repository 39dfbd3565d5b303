// The application frame: clears the screen, owns the main area, the message
// line, the menu bar and up to two scroll bars, and hands the program one
// command code or event at a time.
#pragma once

#include "tui/event.h"
#include "tui/mensys.h"
#include "tui/screen.h"
#include "tui/scroll.h"

#include <memory>

class zBitVec;

class zTUI {
  public:
    // `vsb` and `hsb` may be null for a frame without scroll bars.
    zTUI(const zScreenSpec& main, const zScreenSpec& msg, const zMenSysSpec& menu_spec,
         const char* text, const zScrollSpec* vsb = nullptr, const zScrollSpec* hsb = nullptr);
    ~zTUI();
    zTUI(const zTUI&) = delete;
    zTUI& operator=(const zTUI&) = delete;

    // > 0 a command code, -2 a pull-down cancelled, -3 a timer or break event
    // (in `e`), -4 an event for the program (in `e`, with the button state
    // before it in `extra`). With `redraw` set the message-line text is
    // written again first.
    int source(zEvent& e, int& extra, int redraw);

    void set_allowed(int i, zBitVec* v);
    int setvsb(int percent);
    int sethsb(int percent);
    int getvsb() const;
    int gethsb() const;

    int status() const { return status_; }
    zScreenArea* main_area() const { return main_.get(); }
    zScreenArea* message_area() const { return message_.get(); }
    zMenuSystem* menu_system() const { return menus_.get(); }

  private:
    void write_message_line();

    std::unique_ptr<zScreenArea> main_;
    std::unique_ptr<zScreenArea> message_;
    std::unique_ptr<zMenuSystem> menus_;
    std::unique_ptr<zScrollbar> vsb_;
    std::unique_ptr<zScrollbar> hsb_;
    const char* text_ = nullptr;
    int status_ = 0; // 0 ready, 8 not enough memory
};
