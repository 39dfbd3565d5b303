#include "link/clone.h"

#include "link/start_up_image.h"
#include "platform/clock.h"
#include "platform/fake_serial.h"
#include "support/headless.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

namespace {

using Image = std::array<uint8_t, eeprom_size>;

// Records when it was told and asked; stops after `questions` questions.
class Log final : public TransferObserver {
  public:
    explicit Log(int questions = -1) : questions_(questions) {}
    void stage(TransferStage s) override { stages.push_back(s); }
    void progress(int index) override { indexes.push_back(index); }
    bool go_on() override {
        asked_us.push_back(platform::clock().now_us());
        return questions_ < 0 || int(asked_us.size()) < questions_;
    }

    std::vector<TransferStage> stages;
    std::vector<int> indexes;
    std::vector<int64_t> asked_us;

  private:
    int questions_;
};

class Clone : public ::testing::Test {
  protected:
    int64_t now_us() { return platform_.clock.now_us(); }

    test::HeadlessPlatform platform_;
};

std::vector<uint8_t> bytes(const Image& image) {
    return {image.begin(), image.end()};
}

// The pacing of a write on its own radio: a second before the first byte,
// then 20 to 30 ms between bytes.
void expect_paced(const platform::FakeSerial& radio, int64_t start_us) {
    const auto& sent = radio.sent();
    ASSERT_EQ(sent.size(), eeprom_size);
    EXPECT_GE(sent[0].time_us - start_us, 1'000'000);
    EXPECT_LT(sent[0].time_us - start_us, 1'030'000);
    for (size_t i = 1; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(sent[i].time_us - sent[i - 1].time_us, 20'000);
        EXPECT_LT(sent[i].time_us - sent[i - 1].time_us, 30'000);
    }
}

// Two radios written at once by one loop: each keeps its own pacing, and the
// whole takes as long as one write, not two.
TEST_F(Clone, TwoWritesAtOnceKeepEachItsPacing) {
    platform::FakeSerial first(0), second(1);
    Image other = test::start_up_image;
    other[5] = 0x42;
    Log first_log, second_log;
    const int64_t start = now_us();
    ImageWrite a({&first, 0}, first_log, test::start_up_image);
    platform::clock().sleep_us(7'000); // the second starts a little later
    const int64_t second_start = now_us();
    ImageWrite b({&second, 1}, second_log, other);
    CloneTransfer* both[] = {&a, &b};
    run_all(both);

    EXPECT_EQ(a.result(), Sent::ok);
    EXPECT_EQ(b.result(), Sent::ok);
    EXPECT_EQ(first.sent_bytes(), bytes(test::start_up_image));
    EXPECT_EQ(second.sent_bytes(), bytes(other));
    expect_paced(first, start);
    expect_paced(second, second_start);
    EXPECT_LT(now_us() - start, 2'600'000);
    EXPECT_EQ(first_log.stages,
              (std::vector<TransferStage>{TransferStage::pausing, TransferStage::sending, TransferStage::ended}));
    std::vector<int> all(eeprom_size);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(second_log.indexes, all);
}

// A read beside a write: every byte is fetched before the next arrives (the
// UART would lose it otherwise) while the other radio is paced as alone.
TEST_F(Clone, ReadBesideAWriteLosesNoByte) {
    platform::FakeSerial writer(0), reader(1);
    reader.set_overrun(true);
    reader.radio_sends(bytes(test::start_up_image), 300'000);
    Image got{};
    Log write_log, read_log;
    const int64_t start = now_us();
    ImageWrite write({&writer, 0}, write_log, test::start_up_image);
    ImageRead read({&reader, 1}, read_log, got);
    CloneTransfer* both[] = {&write, &read};
    run_all(both);

    EXPECT_EQ(read.result(), Received::ok);
    EXPECT_EQ(got, test::start_up_image);
    EXPECT_EQ(reader.lost(), 0u);
    expect_paced(writer, start);
    EXPECT_EQ(read_log.stages,
              (std::vector<TransferStage>{TransferStage::waiting, TransferStage::receiving, TransferStage::ended}));
}

// While the radio is silent the observer is asked a second into the wait,
// then every 0.11 s, and a no ends the read.
TEST_F(Clone, SilentRadioIsAskedOnTime) {
    platform::FakeSerial silent;
    Image got{};
    Log log(4);
    const int64_t start = now_us();
    ImageRead read({&silent, 0}, log, got);
    read.run();
    EXPECT_EQ(read.result(), Received::cancelled);
    ASSERT_EQ(log.asked_us.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(log.asked_us[i] - start, 1'000'000 + int64_t(i) * 110'000) << i;
    EXPECT_TRUE(log.indexes.empty());
}

// A byte more than a second late breaks the image where it stopped.
TEST_F(Clone, LateByteBreaksTheRead) {
    platform::FakeSerial radio;
    std::vector<int64_t> offsets(eeprom_size);
    for (size_t i = 0; i < offsets.size(); ++i)
        offsets[i] = 20'000 + int64_t(i) * 1'146 + (i >= 40 ? 1'100'000 : 0);
    radio.radio_sends_at(bytes(test::start_up_image), offsets);
    Image got{};
    Log log;
    ImageRead read({&radio, 0}, log, got);
    read.run();
    EXPECT_EQ(read.result(), Received::broken);
    EXPECT_EQ(log.indexes.back(), 39);
}

} // namespace
