/*
 * Takes data files through saving and loading, both by way of the selector and directly through
 * disc_read. Each test queues its keys and looks first; the call under test then plays them, and
 * the script must end up empty. Files live in a temporary directory whose listing shows anything
 * left behind, and injected failures stand in for full, faulty or read-only disks. The rule
 * running through the tests is that an operation that fails or is refused leaves the old file, the
 * objects, the current name and the edited flag as they were.
 */
#include "files/files.h"
#include "screens/files/disc.h"

#include "screens/files/device_error_dialog.h"
#include "files_test.h"
#include "model/channels.h"
#include "model/document.h"
#include "model/hardware.h"
#include "model/image.h"
#include "model/settings.h"
#include "tui/criterr.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

namespace {

using Image = std::array<uint8_t, eeprom_size>;

// -7.5 as an IEEE double, least significant byte first.
const std::string split_bytes("\x00\x00\x00\x00\x00\x00\x1E\xC0", 8);

class DataFile : public test::FilesTest {
  public:
    // A name that no test saves under, so that a change of the current file shows.
    DataFile() { std::strcpy(doc.curr_file, "before.ch"); }

    // Types `name` into the selector's name field and accepts it.
    void choose(const std::string& name) {
        screen.alt('N');
        screen.key(key::ctrl_home);
        screen.type(name);
        screen.key(key::enter);
    }
    // A look that expects `text` on screen row `row` from column `col`.
    void expect_shown(int row, int col, const std::string& text) {
        // Captures copies, since the look runs only once the call under test plays the script.
        screen.look(
            [this, row, col, text] { EXPECT_EQ(screen.text(row, col, int(text.size())), text); });
    }
    // A UHF set-up away from every default.
    void uhf_state() {
        // The defaults and init have to come first, as they would overwrite the values set after
        // them.
        doc.hardware.set_defaults(1);
        doc.hardware.band = 1;
        doc.hardware.if_freq = 45.1;
        doc.hardware.injection = 1;
        doc.hardware.prescaler = 1;
        doc.hardware.ref_osc = 0;
        doc.hardware.split = -7.5;
        doc.globals.init(1);
        const double rx[] = {450.0, 460.5, 470.25};
        for (int i = 0; i < 3; ++i) {
            Channel& c = doc.globals.chan[size_t(i)];
            c.in_use = 1;
            c.rx_freq = rx[i];
            // Transmit follows the split of -7.5: 450.0 gives 442.5.
            c.tx_freq = rx[i] - 7.5;
        }
        doc.globals.chan[1].rx_ctcss = 12;
        doc.globals.chan[1].tx_ctcss = 14;
        doc.globals.chan[2].rx_dcs = 3;
        doc.globals.chan[2].tx_dcs = 40;
        doc.globals.chan[2].tx_inhibit = 1;
        for (Channel& c : doc.globals.chan)
            c.chk_sub_audio();
    }
    // The file name is part of the image, so a fixed one lets two states compare equal whatever
    // the current file is called.
    Image image_of_state() const { return doc.format("X.CH", settings.privilege); }
    // The whole listing is compared, so a temporary file left by a save would show up as an extra
    // name.
    std::set<std::string> files_here() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.insert(e.path().filename().string());
        return names;
    }
};

TEST_F(DataFile, SaveThenLoadGivesBackTheDataUnderTheChosenName) {
    uhf_state();
    const Image saved_state = image_of_state();
    doc.data_edited = 1;
    choose("RADIO1.CH");
    expect_shown(11, 27, " SAVES OK ");
    disc_save(doc, settings);
    EXPECT_TRUE(screen.script_empty());
    EXPECT_STREQ(doc.curr_file, "RADIO1.CH");
    EXPECT_EQ(doc.data_edited, 0);

    const std::string bytes = test::slurp(dir.file("RADIO1.CH"));
    // 70 bytes of image and 8 of split. The check is fatal because the copy below reads that many
    // bytes.
    ASSERT_EQ(bytes.size(), 78u);
    Image image;
    std::memcpy(image.data(), bytes.data(), eeprom_size);
    EXPECT_EQ(uint8_t(bytes[69]), image_sum(image));
    // The name takes 8 bytes and the extension 3, both filled up with zeros: RADIO1 and two zeros,
    // then CH and one.
    EXPECT_EQ(bytes.substr(58, 11), std::string("RADIO1\0\0CH\0", 11));
    EXPECT_EQ(bytes.substr(70), split_bytes);
    EXPECT_EQ(files_here(), std::set<std::string>{"RADIO1.CH"});

    // Under another name, the image still naming RADIO1.CH.
    std::filesystem::rename(dir.file("RADIO1.CH"), dir.file("COPY.CH"));
    // Wipes everything, so that what is compared below can only have come from the file.
    doc = Document{};
    doc.data_edited = 1;
    screen.key(key::down); // past ".."
    screen.key(key::enter);
    disc_load(doc, settings);
    EXPECT_TRUE(screen.script_empty());
    EXPECT_EQ(image_of_state(), saved_state);
    EXPECT_EQ(doc.hardware.split, -7.5);
    // The current name comes from the file chosen, not from the RADIO1.CH still stored in the
    // image.
    EXPECT_STREQ(doc.curr_file, "COPY.CH");
    EXPECT_EQ(doc.data_edited, 0);
}

TEST_F(DataFile, SavingOverAFileAsksFirst) {
    const std::string old(78, '\xAB');
    const struct {
        uint16_t answer;
        bool replaced;
    } cases[] = {{platform::key_for_char('n'), false}, {key::esc, false}, {key::enter, true}};
    for (const auto& c : cases) {
        // Written anew in each pass, so a pass does not depend on what the one before left there.
        test::spit(dir.file("OLD.CH"), old);
        std::strcpy(doc.curr_file, "before.ch");
        doc.data_edited = 1;
        choose("OLD.CH");
        screen.look([&] {
            EXPECT_NE(screen.row_text(9).find("***   WARNING   ***"), std::string::npos);
            EXPECT_NE(screen.row_text(10).find("<OLD.CH> EXISTS! OVERWRITE?"), std::string::npos);
        });
        screen.key(c.answer);
        disc_save(doc, settings);
        EXPECT_TRUE(screen.script_empty());
        const std::string now = test::slurp(dir.file("OLD.CH"));
        if (c.replaced) {
            EXPECT_EQ(now.size(), 78u);
            EXPECT_NE(now, old);
            // Enter alone accepts the overwrite, while n and Esc both keep the old file and the
            // edited flag.
            EXPECT_STREQ(doc.curr_file, "OLD.CH");
        } else {
            EXPECT_EQ(now, old);
            EXPECT_STREQ(doc.curr_file, "before.ch");
            EXPECT_EQ(doc.data_edited, 1);
        }
        EXPECT_EQ(files_here(), std::set<std::string>{"OLD.CH"});
    }
}

TEST_F(DataFile, AFailedSaveKeepsTheOldFileWhole) {
    // Installs the device-error box for this test; previous() at the end puts the earlier handler
    // back so that later tests do not get it.
    zCEHandler handler(crit_err_handler);
    const std::string old(78, '\x5A');
    // Only EIO brings up the device-error box. A full disk or a refused permission goes straight
    // to the problem box, with the reason on the message line.
    const struct {
        platform::FileOp op;
        int err;
        const char* dialog; // the device-error box first, or none
        const char* reason; // on the message line beside the box
    } cases[] = {
        {platform::FileOp::write, ENOSPC, nullptr, "No space left on device"},
        {platform::FileOp::write, EIO, "WRTIE FAULT", "Input/output error"},
        {platform::FileOp::close, EIO, "WRTIE FAULT", "Input/output error"},
        {platform::FileOp::close, ENOSPC, nullptr, "No space left on device"},
        {platform::FileOp::rename, EACCES, nullptr, "Permission denied"},
    };
    pattern_screen();
    const auto screen_before = cells();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        test::spit(dir.file("OLD.CH"), old);
        doc.data_edited = 1;
        // Set before the script is played, so that the save itself runs into it.
        platform::inject_failure(c.op, c.err);
        choose("OLD.CH");
        screen.key(key::enter); // overwrite
        if (c.dialog) {
            expect_shown(9, 34, c.dialog);
            // Cancel ends the device-error box, and the problem box follows.
            screen.type("c");
        }
        expect_shown(9, 22, "PROBLEM WRITING TO FILE");
        expect_shown(24, 0, std::string("  ") + c.reason + "  ");
        screen.key(key::enter);
        disc_save(doc, settings);
        EXPECT_TRUE(screen.script_empty());
        // Holds even when the rename fails, the last step of the save: until then the new data
        // stands under another name. The listing shows that this other file is removed as well.
        EXPECT_EQ(test::slurp(dir.file("OLD.CH")), old);
        EXPECT_EQ(files_here(), std::set<std::string>{"OLD.CH"});
        EXPECT_STREQ(doc.curr_file, "before.ch");
        EXPECT_EQ(doc.data_edited, 1);
        EXPECT_EQ(cells(), screen_before);
    }
    handler.previous();
}

TEST_F(DataFile, WriteProtectedAsksAndRetriesOrGivesUp) {
    zCEHandler handler(crit_err_handler);
    for (const char* answer : {"r", "C"}) {
        SCOPED_TRACE(answer);
        std::filesystem::remove(dir.file("NEW.CH"));
        // A marker: retry must leave the 5 in place, while cancel stores 0, the code for write
        // protection.
        crit_err_flag = 5;
        // On the file only: the selector's directory searches open too.
        platform::inject_failure(platform::FileOp::open, EROFS, 1, "NEW.CH");
        choose("NEW.CH");
        expect_shown(9, 32, "WRITE PROTECTED");
        screen.type(answer);
        const bool retried = *answer == 'r';
        expect_shown(retried ? 11 : 9, retried ? 27 : 22,
                     retried ? " SAVES OK " : "PROBLEM OPENING FILE");
        // The problem box waits for a key; the saved box does not.
        if (!retried) screen.key(key::enter);
        disc_save(doc, settings);
        EXPECT_TRUE(screen.script_empty());
        EXPECT_EQ(std::filesystem::exists(dir.file("NEW.CH")), retried);
        EXPECT_EQ(crit_err_flag, retried ? 5 : 0);
        EXPECT_STREQ(doc.curr_file, retried ? "NEW.CH" : "before.ch");
        // The retried pass saved under NEW.CH, so the name is put back for the next answer.
        std::strcpy(doc.curr_file, "before.ch");
    }
    handler.previous();
}

// A read-only disk answers EROFS to every unlink and every create, the
// unlink of a temporary that is not there included: one write asks once for
// each attempt, and one Cancel ends it.
TEST_F(DataFile, OneDialogForEachAttemptOnAReadOnlyDisk) {
    zCEHandler handler(crit_err_handler);
    const struct {
        const char* answers; // to each WRITE PROTECTED box in turn
        int read_only_creates; // how many creates fail before the disk is writable
        bool saved;
    } cases[] = {
        {"c", 100, false},
        {"rc", 100, false},
        {"rrc", 100, false},
        {"r", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        std::filesystem::remove(dir.file("NEW.CH"));
        std::strcpy(doc.curr_file, "before.ch");
        // 100 stands for a disk that stays read-only, far more failures than a pass can use up. In
        // the last case only one create fails while removes go on failing, so a failed remove must
        // not ask on its own or stop the save.
        platform::inject_failure(platform::FileOp::remove, EROFS, 100);
        platform::inject_failure(platform::FileOp::open, EROFS, c.read_only_creates, "NEW.CH");
        choose("NEW.CH");
        // One box for each answer: "rrc" means three attempts and three boxes. An extra box would
        // find the wrong input queued.
        for (const char* answer = c.answers; *answer; ++answer) {
            expect_shown(9, 32, "WRITE PROTECTED");
            screen.type(std::string(1, *answer));
        }
        if (c.saved) {
            expect_shown(11, 27, " SAVES OK ");
        } else {
            expect_shown(9, 22, "PROBLEM OPENING FILE");
            expect_shown(24, 0, "  Read-only file system  ");
            screen.key(key::enter);
        }
        disc_save(doc, settings);
        EXPECT_TRUE(screen.script_empty());
        EXPECT_EQ(std::filesystem::exists(dir.file("NEW.CH")), c.saved);
        EXPECT_STREQ(doc.curr_file, c.saved ? "NEW.CH" : "before.ch");
        // Most of the 100 failures are still pending and would otherwise strike in the next pass.
        platform::clear_injected_failures();
    }
    handler.previous();
}

// The name the user chose is followed when it is a link: the shared plan
// behind it gets the saved data and the link stays. A link to nothing is
// not saved through, and the reason is given.
TEST_F(DataFile, SavingOntoALinkReplacesTheFileItLeadsTo) {
    namespace fs = std::filesystem;
    fs::create_directory(dir.file("depot"));
    test::spit(dir.file("depot/PLAN.CH"), std::string(78, '\x5A'));
    // The target is relative to the directory that holds the link, not to the working directory.
    fs::create_symlink("depot/PLAN.CH", dir.file("PLAN.CH"));
    choose("PLAN.CH");
    screen.key(key::enter); // overwrite
    expect_shown(11, 27, " SAVES OK ");
    disc_save(doc, settings);
    EXPECT_TRUE(screen.script_empty());
    EXPECT_TRUE(fs::is_symlink(dir.file("PLAN.CH")));
    // Reading through the link gives the same bytes as the file behind it, so the save went to the
    // target and did not put a separate file in its place.
    EXPECT_EQ(test::slurp(dir.file("depot/PLAN.CH")), test::slurp(dir.file("PLAN.CH")));
    EXPECT_EQ(test::slurp(dir.file("depot/PLAN.CH")).substr(0, eeprom_size),
              std::string(doc.eeprom_data.begin(), doc.eeprom_data.end()));
    EXPECT_STREQ(doc.curr_file, "PLAN.CH");

    fs::create_symlink("depot/GONE.CH", dir.file("GONE.CH"));
    // No overwrite question is queued here: a link that leads nowhere does not count as an
    // existing file.
    choose("GONE.CH");
    expect_shown(9, 22, "PROBLEM OPENING FILE");
    expect_shown(24, 0, "  No such file or directory  ");
    screen.key(key::enter);
    disc_save(doc, settings);
    EXPECT_TRUE(screen.script_empty());
    EXPECT_TRUE(fs::is_symlink(dir.file("GONE.CH")));
    EXPECT_FALSE(fs::exists(dir.file("depot/GONE.CH")));
    EXPECT_STREQ(doc.curr_file, "PLAN.CH");
}

TEST_F(DataFile, APatternAcceptedWithOkCreatesNoFile) {
    // Clicking OK accepts the field as it stands, so the pattern itself reaches the save as a
    // name.
    screen.click(17, 34); // OK, with "*.ch" still in the name field
    expect_shown(9, 22, "PROBLEM OPENING FILE");
    screen.key(key::enter);
    disc_save(doc, settings);
    EXPECT_TRUE(screen.script_empty());
    EXPECT_TRUE(files_here().empty());
    EXPECT_STREQ(doc.curr_file, "before.ch");
}

TEST_F(DataFile, ReadingTakesWhatTheFileHolds) {
    uhf_state();
    Image image = image_of_state();
    // The wrong sum must also survive the reading: the stored image is compared with this one byte
    // for byte.
    image[sum_byte] ^= 0x55; // a wrong sum is no reason to refuse
    const std::string image_bytes(reinterpret_cast<const char*>(image.data()), image.size());
    const double nan = std::nan("");
    std::string nan_bytes(8, '\0');
    std::memcpy(nan_bytes.data(), &nan, 8);
    // The split is optional and checked apart from the image: a missing, cut or non-numeric one
    // leaves the current 2.5, and 200.0 is brought down to 99.9. The reading succeeds in all five
    // cases.
    const struct {
        std::string tail; // after the image
        double split;     // what the split becomes from 2.5
    } cases[] = {
        {split_bytes, -7.5},
        {"", 2.5},                                      // no split: the current one stays
        {split_bytes.substr(0, 5), 2.5},                // cut inside the split
        {nan_bytes, 2.5},                               // no number
        {std::string("\0\0\0\0\0\0\x69\x40", 8), 99.9}, // 200.0, beyond the form's range
    };
    for (const auto& c : cases) {
        doc = Document{};
        doc.hardware.split = 2.5;
        doc.data_edited = 1;
        test::spit(dir.file("A.CH"), image_bytes + c.tail);
        EXPECT_EQ(disc_read(doc, settings, "A.CH"), 1);
        EXPECT_EQ(doc.eeprom_data, image);
        EXPECT_EQ(doc.hardware.split, c.split);
        EXPECT_EQ(doc.data_edited, 0);
    }
    EXPECT_TRUE(screen.script_empty());
}

// Shorter than the image, or longer than a data file: a text or a program
// whose first 78 bytes are no image. The reason for a long one is on the
// message line beside the box.
TEST_F(DataFile, AFileThatIsNoDataFileChangesNothing) {
    uhf_state();
    const Image state = image_of_state();
    // Filled after the state was taken, so the stored image and the objects differ and a change to
    // either shows separately.
    doc.eeprom_data.fill(0x33);
    const Image image_before = doc.eeprom_data;
    doc.data_edited = 1;
    std::string binary(200, '\0');
    // The values wrap at 256, so byte 37, from 259, is 3.
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = char(i * 7);
    // 69 and 79 lie just outside the two accepted sizes of a whole image: one byte short of the
    // 70, and one past the 78 with the split. Only files that are too long get a reason.
    const struct {
        std::string bytes;
        std::string reason; // row 24
    } cases[] = {
        {"", ""},
        {std::string(1, '\x11'), ""},
        {std::string(69, '\x11'), ""},
        {std::string(79, '\x11'), "  NOT A DATA FILE: 79 BYTES, A DATA FILE HAS 78"},
        {std::string(612, 'x'), "  NOT A DATA FILE: 612 BYTES, A DATA FILE HAS 78"},
        {binary, "  NOT A DATA FILE: 200 BYTES, A DATA FILE HAS 78"},
    };
    pattern_screen();
    const std::string message_line = screen.row_text(24);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        test::spit(dir.file("SHORT.CH"), c.bytes);
        expect_shown(9, 22, "PROBLEM READING FROM FILE");
        screen.look([&] {
            // With no reason to give, the message line must keep its old text; otherwise the
            // reason is padded to the full 80 columns.
            EXPECT_EQ(screen.row_text(24), c.reason.empty()
                                               ? message_line
                                               : c.reason + std::string(80 - c.reason.size(), ' '));
        });
        screen.key(key::enter);
        EXPECT_EQ(disc_read(doc, settings, "SHORT.CH"), 0);
        EXPECT_TRUE(screen.script_empty());
        // Closing the box brings the old message line back.
        EXPECT_EQ(screen.row_text(24), message_line);
        EXPECT_EQ(doc.eeprom_data, image_before);
        EXPECT_EQ(image_of_state(), state);
        EXPECT_EQ(doc.hardware.split, -7.5);
        EXPECT_EQ(doc.data_edited, 1);
    }
}

TEST_F(DataFile, AMissingFileIsNamedInTheMessage) {
    // disc_read is called directly here, so the script holds no selector keys, only the box and
    // its acknowledgement.
    expect_shown(9, 27, "PROBLEM OPENING FILE");
    expect_shown(10, 27, "    GONE.CH");
    expect_shown(12, 27, "   PRESS ANY KEY");
    screen.key(key::enter);
    EXPECT_EQ(disc_read(doc, settings, "GONE.CH"), 0);
    EXPECT_TRUE(screen.script_empty());
}

TEST_F(DataFile, OpenRefusesANameThatIsNotThere) {
    uhf_state();
    const Image state = image_of_state();
    doc.data_edited = 1;
    choose("NOPE.CH");
    expect_shown(11, 22, "CAN'T FIND FILE");
    screen.key(key::enter);
    // The name stays in its 12-column field, so the user can correct it.
    expect_shown(10, 37, "NOPE.CH     "); // the selector stays open
    // The selector is still open after the message; without this Esc the load would go on waiting
    // for a choice.
    screen.key(key::esc);
    disc_load(doc, settings);
    EXPECT_TRUE(screen.script_empty());
    EXPECT_EQ(image_of_state(), state);
    EXPECT_STREQ(doc.curr_file, "before.ch");
    EXPECT_EQ(doc.data_edited, 1);
}

} // namespace
