// What the publisher decides without a broker: the broker's URL, topic levels and prefixes, the
// password file, the payloads worked out by hand, the thinning, the limit topic's rhythm and the
// queue's bound.
#include "publish/outbox.h"
#include "publish/publish_config.h"
#include "publish/publish_payloads.h"
#include "publish/publish_rhythm.h"
#include "support/temp_dir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace tavrin {
namespace {

TEST(PublishConfigTest, BrokerUrlsAreReadOrRefusedWithTheReason)
{
    struct Good { const char *url; const char *host; int port; bool tls; };
    for (const Good &g : {Good{"mqtt://broker", "broker", 1883, false}, Good{"mqtts://broker.example.org:8884/", "broker.example.org", 8884, true},
                          Good{"mqtts://10.0.0.5", "10.0.0.5", 8883, true}, Good{"mqtt://[::1]:1884", "::1", 1884, false}}) {
        PublishConfig c;
        EXPECT_EQ(ReadBrokerUrl(g.url, c), "") << g.url;
        EXPECT_EQ(std::tie(c.host, c.port, c.tls), std::make_tuple(std::string(g.host), g.port, g.tls)) << g.url;
    }
    struct Bad { const char *url; const char *said; };
    for (const Bad &b : {Bad{"tcp://broker", "starts with mqtt://"}, Bad{"mqtt://", "names no broker host"},
                         Bad{"mqtt://:1883", "names no broker host"}, Bad{"mqtt://host:0", "not a number from 1 to 65535"},
                         Bad{"mqtt://host:65536", "1 to 65535"}, Bad{"mqtt://host:", "1 to 65535"},
                         Bad{"mqtt://host:18x3", "1 to 65535"}, Bad{"mqtt://host/path", "names no broker host"},
                         Bad{"mqtt://user:secret@host", "never in the URL"}, Bad{"mqtt://[::1", "closing ]"},
                         Bad{"mqtt://[fe80::1]x", "not a port"}}) {
        PublishConfig c;
        EXPECT_NE(ReadBrokerUrl(b.url, c).find(b.said), std::string::npos) << b.url << ": " << ReadBrokerUrl(b.url, c);
    }
    PublishConfig v6;
    ReadBrokerUrl("mqtts://[::1]", v6);
    EXPECT_EQ(BrokerName(v6), "mqtts://[::1]:8883");
}

TEST(PublishConfigTest, NamesBecomeOneTopicLevelAndPrefixesHaveNoWildcardsOrEmptyLevels)
{
    EXPECT_EQ(TopicLevel("12345"), "12345");
    EXPECT_EQ(TopicLevel("lab-pc.local"), "lab-pc.local");
    EXPECT_EQ(TopicLevel("a/b+#c d\x01"), "a_b__c_d_");
    EXPECT_EQ(TopicLevel(""), "unknown");
    EXPECT_EQ(DefaultTopicPrefix().rfind("tavrin/", 0), 0u);
    EXPECT_EQ(DefaultTopicPrefix().find('/', 7), std::string::npos);
    EXPECT_EQ(CheckTopicPrefix("tavrin/site 1"), "");
    for (const char *bad : {"", "a/+/b", "a/#", "/a", "a/", "a//b", "a\tb"})
        EXPECT_NE(CheckTopicPrefix(bad), "") << bad;
}

TEST(PublishConfigTest, ThePasswordIsTheFilesFirstLine)
{
    test::TempConfigHome home;
    const std::string path = home.Path() + "/password";
    std::string secret;
    std::ofstream(path) << "s3cret word\r\nsecond line\n";
    EXPECT_EQ(ReadSecretFile(path, secret), "");
    EXPECT_EQ(secret, "s3cret word");
    std::ofstream(path) << "\n";
    EXPECT_NE(ReadSecretFile(path, secret).find("is empty"), std::string::npos);
    EXPECT_NE(ReadSecretFile(home.Path() + "/none", secret).find("/none: No such file"), std::string::npos);
}

// 433.92 MHz at 100 kHz a division, -20 dBm: every point 40 dB below the reference (step 511)
// but point 300, at the reference (step 1023), 49 points right of the centre: 434.018 MHz.
TraceRecord Record(const char *span = "100KHZ/DIV")
{
    TraceRecord r;
    r.time = 45658.5;  // 1 Jan 2025, 12:00 local time
    r.centerFreqMHz = 433.92;
    r.spanCaption = FixedText<12>(span);
    r.refLevelDbm = -20;
    r.rbwCaption = FixedText<8>("30KHZ");
    r.points.fill(511);
    r.points[300] = 1023;
    return r;
}

TEST(PublishPayloadTest, TraceAndPeakAreTheJsonOfTheCliWithSerialAndSequence)
{
    std::string levels;
    for (int i = 0; i < 500; ++i)
        levels += std::string(i ? "," : "") + (i == 300 ? "-20" : "-60");
    EXPECT_EQ(TracePayload(Record(), "SN-7", 42),
              R"({"serial":"SN-7","seq":42,"time":"2025-01-01T12:00:00","center_mhz":433.92,"span":"100KHZ/DIV",)"
              R"("ref_level_dbm":-20,"rbw":"30KHZ","levels_dbm":[)" + levels + "]}");
    EXPECT_EQ(PeakPayload(Record(), "SN-7", 42),
              R"({"serial":"SN-7","seq":42,"time":"2025-01-01T12:00:00","freq_mhz":434.018,"level_dbm":-20})");
    EXPECT_EQ(PeakPayload(Record("0HZ/DIV"), "a\"b", 1),
              R"({"serial":"a\"b","seq":1,"time":"2025-01-01T12:00:00","freq_mhz":433.92,"level_dbm":-20})");
}

TEST(PublishPayloadTest, LimitsCarryEachLinesVerdictMarginAndCounters)
{
    std::tm noon{};
    noon.tm_year = 125, noon.tm_mon = 0, noon.tm_mday = 1, noon.tm_hour = 12, noon.tm_isdst = -1;
    LimitLineReport mask{1, "mask", LimitKind::Upper, {LimitOutcome::Fail, "", -3.5, 433.9, 499}, {2, 10}};
    LimitLineReport floor{2, "floor", LimitKind::Lower, {LimitOutcome::None, "points out of order", 0, 0, 0}, {0, 10}};
    EXPECT_EQ(LimitPayload("12345", std::mktime(&noon), {mask, floor}),
              R"({"serial":"12345","time":"2025-01-01T12:00:00","lines":[)"
              R"({"line":1,"name":"mask","kind":"upper","verdict":"FAIL","reason":"","margin_db":-3.5,"freq_mhz":433.9,)"
              R"("failed":2,"judged":10},)"
              R"({"line":2,"name":"floor","kind":"lower","verdict":"no verdict","reason":"points out of order",)"
              R"("margin_db":null,"freq_mhz":null,"failed":0,"judged":10}]})");
    EXPECT_EQ(LimitPayload("1", 0, {}).substr(LimitPayload("1", 0, {}).size() - 12), R"(,"lines":[]})");
}

TEST(PublishRhythmTest, ThinningKeepsOneTracePerIntervalWithoutDrift)
{
    TraceThinning thinning(1.0);
    const std::pair<double, bool> steps[] = {{0, true},     {0.2, false}, {0.9, false}, {1.0, true},  {1.1, false},
                                             {1.95, false}, {2.0, true},  {5.0, true},  {5.5, false}, {6.0, true}};
    for (auto [t, taken] : steps)
        EXPECT_EQ(thinning.Take(t), taken) << t;
    // The line's 5.6 traces a second, thinned to one a second for 100 traces (17.7 s): 18, where
    // an interval counted from each taken trace would give 17.
    TraceThinning paced(1.0);
    int taken = 0;
    for (int k = 0; k < 100; ++k)
        taken += paced.Take(k / 5.6);
    EXPECT_EQ(taken, 18);
    TraceThinning none(0);
    EXPECT_TRUE(none.Take(0) && none.Take(0) && none.Take(0.001));
}

TEST(PublishRhythmTest, LimitsGoOutOnAChangeOfVerdictOrLineAndOnceAMinute)
{
    const LimitLineReport pass{1, "mask", LimitKind::Upper, {LimitOutcome::Pass, "", 4, 430, 499}, {0, 1}};
    LimitLineReport closer = pass, fail = pass, renamed = pass, lower = pass;
    closer.verdict.worstMarginDb = 0.5, closer.count = {0, 2};
    fail.verdict.outcome = LimitOutcome::Fail, fail.count = {1, 3};
    renamed.name = "mask2", lower.kind = LimitKind::Lower;
    LimitLineReport none{2, "floor", LimitKind::Lower, {LimitOutcome::None, "a single point", 0, 0, 0}, {}};
    LimitLineReport otherReason = none;
    otherReason.verdict.reason = "points out of order";
    struct Step { double t; std::vector<LimitLineReport> lines; bool sent; };
    const Step steps[] = {{0, {pass}, true},           {10, {closer}, false},     {20, {fail}, true},
                          {30, {fail}, false},         {79.9, {fail}, false},     {80, {fail}, true},
                          {81, {fail, none}, true},    {82, {fail, none}, false}, {83, {fail, otherReason}, true},
                          {84, {renamed}, true},       {85, {lower}, true},       {86, {}, true},
                          {87, {}, false}};
    LimitRhythm rhythm;
    for (const Step &s : steps)
        EXPECT_EQ(rhythm.Take(s.lines, s.t), s.sent) << s.t;
}

TEST(OutboxTest, PastTheBoundTheOldestGoAndAreCounted)
{
    Outbox box(100);
    auto message = [](char name, size_t bytes) { return OutMessage{std::string(1, name), std::string(bytes - 1, 'x')}; };
    box.Push(message('a', 40));
    box.Push(message('b', 40));
    EXPECT_EQ(box.Bytes(), 80u);
    box.Push(message('c', 40));  // 120 > 100: a goes
    box.Push(message('d', 101)); // larger than the bound itself: never kept
    box.Push(message('e', 20));  // 100: fits exactly
    EXPECT_EQ(box.Dropped(), 2u);
    std::string order;
    while (std::optional<OutMessage> m = box.Pop())
        order += m->topic;
    EXPECT_EQ(order, "bce");
    EXPECT_EQ(box.Bytes(), 0u);
    EXPECT_TRUE(box.Empty());
}

}  // namespace
}  // namespace tavrin
