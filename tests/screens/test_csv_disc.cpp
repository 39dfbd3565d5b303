// A customer's CSV through FILES, OPEN and SAVE.
#include "files/chirp_csv.h"
#include "screens/files/csv_disc.h"
#include "files/files.h"
#include "screens/files/disc.h"
#include "files_test.h"
#include "model/channels.h"
#include "model/document.h"
#include "model/hardware.h"
#include "model/image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Queues keys and looks on the test screen first, then calls disc_load or disc_save, which plays
// them; script_empty afterwards shows that the whole script was used. The document starts with
// values that an import within the same band must leave alone, so a stray write to them shows.
class CsvOnScreen : public test::FilesTest {
  public:
    CsvOnScreen() {
        std::strcpy(doc.curr_file, "before.ch");
        // Away from the VHF defaults, so that keeping them shows.
        doc.hardware.if_freq = 21.7;
        doc.hardware.split = 0.6;
        // A uniform image, so that a rebuild or a partial write shows against a copy taken before
        // the call.
        doc.eeprom_data.fill(0x33);
    }

    // Types `name` into the selector's name field and accepts it.
    void choose(const std::string& name) {
        // These keys are only queued, so choose has to come before the disc_load or disc_save that
        // reads them.
        screen.alt('N');
        screen.key(key::ctrl_home);
        screen.type(name);
        screen.key(key::enter);
    }
    // A look that expects each of `lines`, in order, on rows of their own
    // between the menu bar and the message line.
    void expect_lines(const std::vector<std::string>& lines) {
        // The lines are captured by value because the look runs later, when the caller's temporary
        // vector is gone.
        screen.look([this, lines] {
            int row = 1;
            for (const std::string& line : lines) {
                while (row < platform::screen_rows - 1 &&
                       screen.row_text(row).find(line) == std::string::npos)
                    ++row;
                // The scan ends on the last row when no row above it holds the text. The row never
                // moves back up, so after one missing line those that follow it fail too.
                EXPECT_LT(row, platform::screen_rows - 1) << "not on screen: " << line;
            }
        });
    }
    // Builds an image from the channel and hardware objects, apart from the stored
    // doc.eeprom_data. The name is fixed because it goes into the image; two states then compare
    // equal even if curr_file differs.
    Image state() const { return doc.format("X.CH", settings.privilege); }
};

TEST_F(CsvOnScreen, OpenTakesTheChannelsIntoTheCurrentHardware) {
    // Location 0 has no channel and location 3 is absent, so three of the four rows are read and
    // CH-3 must end up unused. The upper-case extension has to be recognised as a CSV too.
    test::spit(dir.file("plan.CSV"), "Location,Name,Frequency,Duplex,Offset\r\n"
                                     "0,,146.010000,,0.600000\r\n"
                                     "1,Depot,146.5225,,0.6\r\n"
                                     "2,,147.0,+,0.6\r\n"
                                     "4,,150.0,off,0\r\n");
    const Image image_before = doc.eeprom_data;
    choose("plan.CSV");
    expect_lines({"3 CHANNELS READ FROM plan.CSV",
                  "LINE 2: LOCATION 0 LEFT OUT: LOCATIONS 1 TO 6 ARE CH-1 TO CH-6",
                  "LINE 3: FREQUENCY 146.522500 MHZ TAKEN AS 146.525000 MHZ, THE NEXT POINT",
                  "  OF THE CHANNEL RASTER", "NAMES ARE NOT KEPT: THE RADIO HOLDS NONE"});
    screen.key(key::enter);
    disc_load(doc, settings);
    EXPECT_TRUE(screen.script_empty());

    const Channels& chan = doc.globals.chan;
    // Location n lands in chan[n - 1]: location 1 is chan[0], moved up from 146.5225 to the raster
    // point 146.525.
    EXPECT_DOUBLE_EQ(chan[0].rx_freq, 146.525);
    EXPECT_DOUBLE_EQ(chan[1].tx_freq, 147.6);
    EXPECT_EQ(chan[2].in_use, 0);
    EXPECT_EQ(chan[3].tx_inhibit, 1);
    EXPECT_DOUBLE_EQ(chan[3].tx_freq, 150.6); // receive plus the current split
    EXPECT_EQ(chan[4].in_use + chan[5].in_use, 0);
    EXPECT_DOUBLE_EQ(doc.hardware.if_freq, 21.7);
    // The current file becomes the CSV's name with .ch, and the data counts as edited because no
    // data file holds it yet.
    EXPECT_STREQ(doc.curr_file, "plan.ch");
    EXPECT_EQ(doc.data_edited, 1);
    // Only the objects take the import; the stored image stays as it was.
    EXPECT_EQ(doc.eeprom_data, image_before);
    EXPECT_EQ(screen.text(13, 8, 17), "CH-1    146.52500");
}

TEST_F(CsvOnScreen, AnotherBandIsTakenOnlyWhenTheAnswerIsYes) {
    test::spit(dir.file("uhf.csv"), "Location,Frequency\n1,440.0\n2,450.0125\n");
    // The refused pass must come first: it leaves the data VHF, so the same file raises the
    // question again in the second pass.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        const Image before = state();
        choose("uhf.csv");
        expect_lines({"THE CSV'S CHANNELS ARE UHF, THE DATA VHF.", "SWITCH TO UHF?"});
        screen.type(yes ? "y" : "n");
        // After "n" nothing more is queued, since no notice follows a refused switch.
        if (yes) {
            expect_lines({"2 CHANNELS READ FROM uhf.csv"});
            screen.key(key::enter);
        }
        disc_load(doc, settings);
        EXPECT_TRUE(screen.script_empty());
        if (!yes) {
            EXPECT_EQ(state(), before);
            EXPECT_STREQ(doc.curr_file, "before.ch");
            EXPECT_EQ(doc.data_edited, 0);
            continue;
        }
        // The band's own defaults, as changing the band in the form gives.
        EXPECT_EQ(doc.hardware.band, 1);
        EXPECT_EQ(doc.hardware.spacing, 1);
        // The fixture's 21.7 gives way to 45.1 here, whereas an import within the band keeps it.
        EXPECT_DOUBLE_EQ(doc.hardware.if_freq, 45.1);
        EXPECT_DOUBLE_EQ(doc.globals.chan[1].rx_freq, 450.0125);
        EXPECT_STREQ(doc.curr_file, "uhf.ch");
    }
}

// Refused as a whole, with the reasons in the notice, which stays between
// the menu bar and the message line however many there are.
TEST_F(CsvOnScreen, ARefusedCsvChangesNothing) {
    std::string many = "Location,Frequency\n";
    for (int location = 7; location <= 30; ++location)
        many += std::to_string(location) + ",146.52\n";
    // The size case adds the 10 bytes of "Frequency\n" to csv_limit, giving the 65546 in the
    // message. In the binary case the literal is split after \x7F, because the E and F that follow
    // would otherwise be read as hex digits of the escape.
    const struct {
        std::string csv;
        std::vector<std::string> lines;
    } cases[] = {
        // A control byte from the file is not drawn as one.
        {"Location,Frequency,Tone,rToneFreq\n1,146.52,Tone,69.3\n7,147.0\n2,146.52,\x1b[2J\n",
         {"PROBLEM READING FROM FILE in.csv",
          "LINE 2: RTONEFREQ \"69.3\" IS NOT ONE OF THE RADIO'S 38 CTCSS TONES",
          "LINE 3: LOCATION 7 IS PAST CH-6: LOCATIONS 1 TO 6 ARE CH-1 TO CH-6",
          "LINE 4: TONE \"?[2J\" IS NOT ONE THE RADIO CAN DO"}},
        {std::string("\x7F"
                     "ELF\x01\x1B[2J",
                     9) +
             std::string(191, '\x90'),
         {"PROBLEM READING FROM FILE in.csv", "THE HEADER HAS NO FREQUENCY COLUMN"}},
        {"Frequency\n" + std::string(csv_limit, '#'),
         {"PROBLEM READING FROM FILE in.csv",
          "65546 BYTES, MORE THAN THE 64 KIB A CSV OF SIX CHANNELS CAN NEED"}},
        {many,
         {"PROBLEM READING FROM FILE in.csv",
          "LINE 2: LOCATION 7 IS PAST CH-6: LOCATIONS 1 TO 6 ARE CH-1 TO CH-6",
          "LINE 12: LOCATION 17 IS PAST CH-6", "AND 13 MORE"}},
    };
    pattern_screen();
    const auto screen_before = cells();
    const std::string menu_row = screen.row_text(0), message_line = screen.row_text(24);
    // Set beforehand so that a refusal that cleared the flag would show.
    doc.data_edited = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.back());
        test::spit(dir.file("in.csv"), c.csv);
        const Image before = state();
        const Image image_before = doc.eeprom_data;
        choose("in.csv");
        expect_lines(c.lines);
        // No key lies between the two looks, so this one sees the same notice, with the rows above
        // and below it untouched.
        screen.look([&] {
            EXPECT_EQ(screen.row_text(0), menu_row);
            EXPECT_EQ(screen.row_text(24), message_line);
        });
        screen.key(key::enter);
        disc_load(doc, settings);
        EXPECT_TRUE(screen.script_empty());
        EXPECT_EQ(state(), before);
        EXPECT_EQ(doc.eeprom_data, image_before);
        EXPECT_STREQ(doc.curr_file, "before.ch");
        EXPECT_EQ(doc.data_edited, 1);
        EXPECT_EQ(cells(), screen_before);
    }
}

TEST_F(CsvOnScreen, SaveWritesTheCsvAndKeepsTheCurrentFile) {
    doc.globals.chan[0].rx_freq = doc.globals.chan[0].tx_freq = 146.52;
    doc.globals.chan[2] = doc.globals.chan[0];
    doc.globals.chan[2].tx_inhibit = 1;
    doc.data_edited = 1;
    const Image image_before = doc.eeprom_data;
    choose("plan.csv");
    // No key follows the look: this box goes away without being acknowledged.
    expect_lines({" SAVES OK "});
    disc_save(doc, settings);
    EXPECT_TRUE(screen.script_empty());
    // Compared with the exporter's own output, so this checks what reaches the disk and not the
    // CSV format itself.
    EXPECT_EQ(test::slurp(dir.file("plan.csv")), export_csv(doc.globals, doc.hardware));
    // A CSV export does not count as saving the document: the current file and the edited flag
    // both stay.
    EXPECT_STREQ(doc.curr_file, "before.ch");
    EXPECT_EQ(doc.data_edited, 1);
    EXPECT_EQ(doc.eeprom_data, image_before);
}

} // namespace
