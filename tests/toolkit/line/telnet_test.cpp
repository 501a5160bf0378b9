// Telnet handling on a raw telnet socket: the door's offers, the answer to
// each request of a client (and none to an acknowledgement), NVT line ends
// by direction and state, and commands, replies and CRs split across reads.
#include "toolkit/line/telnet.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using toolkit::TelnetFilter;
using namespace std::string_literals;

// Option numbers as they follow a command on the wire. A command is 255 (IAC), then fb WILL, fc
// WONT, fd DO or fe DONT, then the option: "\xff\xfb\x01" is WILL ECHO.
constexpr uint8_t kBinary = 0;
constexpr uint8_t kEcho = 1;
constexpr uint8_t kSuppressGoAhead = 3;

// The s suffix keeps the NULs, since BINARY is option 0. Without it the string would end after
// eight bytes, in the middle of WILL BINARY.
const std::string kOffers = "\xff\xfb\x01\xff\xfb\x03\xff\xfb\x00\xff\xfd\x00\xff\xfd\x06"s;
// The client's answers that agree to every offer.
const std::string kAllAgreed = "\xff\xfd\x01\xff\xfd\x03\xff\xfd\x00\xff\xfb\x00"s;

// The data bytes the filter keeps from one read; its replies are added to replies.
std::string Filter(TelnetFilter& filter, std::string bytes, std::string& replies) {
  // The filter works in place and moves the kept bytes to the front, so the string is taken by
  // value and the caller's stays whole. Replies are added, not replaced, and a test can collect
  // them over several reads.
  size_t kept = filter.FilterInput(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), replies);
  return bytes.substr(0, kept);
}

// For tests that look only at the data or the state; the replies are dropped.
std::string Filter(TelnetFilter& filter, const std::string& bytes) {
  std::string replies;
  return Filter(filter, bytes, replies);
}

// What comes out depends on the state the filter has reached, as the door's side of BINARY decides
// how a CR is sent.
std::string Escape(const TelnetFilter& filter, const std::string& bytes) {
  std::string out;
  filter.EscapeOutput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
  return out;
}

// The filter as the door has it once its offers are out.
TelnetFilter Offered() {
  // The bytes of the offers are dropped; what counts is that the filter now waits for answers. DO
  // ECHO is then an acknowledgement and gets no reply, while without an offer it would be a
  // request.
  TelnetFilter filter;
  std::string offers;
  filter.OfferOptions(offers);
  return filter;
}

TEST(TelnetFilter, OffersEchoSuppressGoAheadAndBinaryBothWaysThenATimingMark) {
  TelnetFilter filter;
  std::string offers;
  filter.OfferOptions(offers);
  EXPECT_EQ(offers, kOffers);
  EXPECT_FALSE(filter.DoorDoes(kEcho)) << "an offer is in force only once the client agrees";
  EXPECT_FALSE(filter.DoorDoes(kBinary));
  EXPECT_FALSE(filter.ClientDoes(kBinary));
}

TEST(TelnetFilter, AnswersEachRequestOfAClient) {
  // The door agrees to ECHO, SUPPRESS-GO-AHEAD and BINARY on its own side and to the last two on
  // the client's; the rest it refuses, a WILL with DONT and a DO with WONT. A reply goes out when
  // a request changes the state or is refused, so DO ECHO again is met with silence, but DO NAWS
  // again with another refusal. The timing mark is answered once: a WILL for it after that is a
  // request like others and is refused.
  const struct {
    const char* name;
    std::string before;  // what the client said earlier
    std::string request;
    std::string reply;
  } cases[] = {
      // Answers to the door's offers are acknowledgements: no reply.
      {"DO ECHO agrees", "", "\xff\xfd\x01", ""},
      {"DO SGA agrees", "", "\xff\xfd\x03", ""},
      {"DO BINARY agrees", "", "\xff\xfd\x00"s, ""},
      {"WILL BINARY agrees", "", "\xff\xfb\x00"s, ""},
      {"DONT ECHO refuses", "", "\xff\xfe\x01", ""},
      {"DONT BINARY refuses", "", "\xff\xfe\x00"s, ""},
      {"WONT BINARY refuses", "", "\xff\xfc\x00"s, ""},
      {"all offers agreed at once", "", kAllAgreed, ""},
      // The client's own offers and requests.
      {"WILL ECHO is refused", "", "\xff\xfb\x01", "\xff\xfe\x01"},
      {"WILL SGA is agreed", "", "\xff\xfb\x03", "\xff\xfd\x03"},
      {"WILL NAWS is refused", "", "\xff\xfb\x1f", "\xff\xfe\x1f"},
      {"WILL TTYPE is refused", "", "\xff\xfb\x18", "\xff\xfe\x18"},
      {"WILL NEW-ENVIRON is refused", "", "\xff\xfb\x27", "\xff\xfe\x27"},
      {"DO NAWS is refused", "", "\xff\xfd\x1f", "\xff\xfc\x1f"},
      {"DO TIMING-MARK is refused", "", "\xff\xfd\x06", "\xff\xfc\x06"},
      {"DO LINEMODE is refused", "", "\xff\xfd\x22", "\xff\xfc\x22"},
      {"DO TIMING-MARK of the client's is refused", "", "\xff\xfd\x06", "\xff\xfc\x06"},
      // The answer to the door's timing mark is no request.
      {"WONT TIMING-MARK answers the mark", "", "\xff\xfc\x06", ""},
      {"WILL TIMING-MARK answers the mark", "", "\xff\xfb\x06", ""},
      {"WILL TIMING-MARK after the mark is over", "\xff\xfc\x06", "\xff\xfb\x06", "\xff\xfe\x06"},
      {"WONT TIMING-MARK after the mark is over", "\xff\xfc\x06", "\xff\xfc\x06", ""},
      // Turning off what is off, or on what is on, is not answered.
      {"WONT NAWS while off", "", "\xff\xfc\x1f", ""},
      {"DONT NAWS while off", "", "\xff\xfe\x1f", ""},
      {"WONT ECHO while off", "", "\xff\xfc\x01", ""},
      {"DO ECHO again", "\xff\xfd\x01", "\xff\xfd\x01", ""},
      {"WILL BINARY again", "\xff\xfb\x00"s, "\xff\xfb\x00"s, ""},
      {"WILL SGA again", "\xff\xfb\x03", "\xff\xfb\x03", ""},
      {"DO NAWS again", "\xff\xfd\x1f", "\xff\xfd\x1f", "\xff\xfc\x1f"},
      // Turning off what is on is agreed, and turning it on again too.
      {"DONT ECHO after agreeing", "\xff\xfd\x01", "\xff\xfe\x01", "\xff\xfc\x01"},
      {"WONT BINARY after agreeing", "\xff\xfb\x00"s, "\xff\xfc\x00"s, "\xff\xfe\x00"s},
      {"DONT BINARY after agreeing", "\xff\xfd\x00"s, "\xff\xfe\x00"s, "\xff\xfc\x00"s},
      {"DO ECHO after turning it off", "\xff\xfd\x01\xff\xfe\x01", "\xff\xfd\x01", "\xff\xfb\x01"},
      {"DO ECHO after refusing it", "\xff\xfe\x01", "\xff\xfd\x01", "\xff\xfb\x01"},
      {"WILL BINARY after refusing it", "\xff\xfc\x00"s, "\xff\xfb\x00"s, "\xff\xfd\x00"s},
      {"WONT SGA after agreeing", "\xff\xfb\x03", "\xff\xfc\x03", "\xff\xfe\x03"},
  };
  for (const auto& c : cases) {
    TelnetFilter filter = Offered();
    // Kept apart from the replies below, which must hold only the answer to the request.
    std::string earlier;
    EXPECT_EQ(Filter(filter, c.before, earlier), "") << c.name;
    std::string replies;
    // The k shows that the request was taken out to its exact length: a filter that took one byte
    // too many would swallow it, and one that took too few would leave a stray byte before it.
    EXPECT_EQ(Filter(filter, c.request + "k", replies), "k") << c.name;
    EXPECT_EQ(replies, c.reply) << c.name;
  }
}

TEST(TelnetFilter, AFloodOfRefusedRequestsIsRefusedAFewTimesPerOptionAndThenNoMore) {
  TelnetFilter filter = Offered();
  std::string flood;
  // Each round asks for two refused options in six bytes. Answered every time, the flood would
  // draw 6000 bytes of replies; with three refusals for each option it draws 18.
  for (int request = 0; request < 1000; ++request) flood += "\xff\xfb\x1f\xff\xfd\x22"s;
  std::string replies;
  EXPECT_EQ(Filter(filter, flood + "k", replies), "k");
  EXPECT_EQ(replies, "\xff\xfe\x1f\xff\xfc\x22\xff\xfe\x1f\xff\xfc\x22\xff\xfe\x1f\xff\xfc\x22"s)
      << "each option refused three times, its side unchanged";
  EXPECT_FALSE(filter.ClientDoes(0x1f));
  // Filter() adds to the string, so the first replies must go before the next are compared.
  replies.clear();
  // The refusals are counted by option and by side: WILL 1f has used up its three, yet DO 1f is
  // still refused aloud. WILL SUPPRESS-GO-AHEAD is agreed to, so the limit does not touch it.
  Filter(filter, "\xff\xfb\x18\xff\xfd\x1f\xff\xfb\x03"s, replies);
  EXPECT_EQ(replies, "\xff\xfe\x18\xff\xfc\x1f\xff\xfd\x03"s)
      << "another option, the other side of one and an agreed one are answered as ever";
}

TEST(TelnetFilter, KeepsWhatWasAgreedPerSide) {
  TelnetFilter filter = Offered();
  Filter(filter, kAllAgreed);
  EXPECT_TRUE(filter.DoorDoes(kEcho));
  EXPECT_TRUE(filter.DoorDoes(kSuppressGoAhead));
  EXPECT_TRUE(filter.DoorDoes(kBinary));
  EXPECT_TRUE(filter.ClientDoes(kBinary));
  // ECHO is on for the door only; the same option on the client's side is a separate state.
  EXPECT_FALSE(filter.ClientDoes(kEcho));
  // DONT ECHO is whole, but WONT still lacks its option. The filter has to remember the started
  // command until the next call brings the 0.
  Filter(filter, "\xff\xfe\x01\xff\xfc");
  Filter(filter, "\x00"s);
  EXPECT_FALSE(filter.DoorDoes(kEcho));
  EXPECT_FALSE(filter.ClientDoes(kBinary)) << "WONT BINARY split from its option byte";
  // WONT speaks for the client's side alone, so the door may still send binary.
  EXPECT_TRUE(filter.DoorDoes(kBinary));
}

// A client the host brought into binary, echo and no go-ahead already
// ignores those offers: the answer to the timing mark that follows them
// shows they are in force. Answers given before the mark stand.
TEST(TelnetFilter, OffersLeftUnansweredUntilTheTimingMarkAreInForceAlready) {
  // The answer to the mark settles whatever is still open. In the third row DONT ECHO comes first,
  // so echo stays off, while both directions of BINARY, never answered, count as agreed. The last
  // row has no answer to the mark, so nothing is in force.
  const struct {
    const char* name;
    std::string answers;
    bool door_echo, door_binary, client_binary;
  } cases[] = {
      {"all in force already", "\xff\xfc\x06", true, true, true},
      {"all in force already, WILL to the mark", "\xff\xfb\x06", true, true, true},
      {"echo refused, the rest in force", "\xff\xfe\x01\xff\xfc\x06", false, true, true},
      {"binary refused both ways", "\xff\xfe\x00\xff\xfc\x00\xff\xfc\x06"s, true, false, false},
      {"the client's binary refused", "\xff\xfc\x00\xff\xfc\x06"s, true, true, false},
      {"nothing answered yet", "", false, false, false},
  };
  for (const auto& c : cases) {
    TelnetFilter filter = Offered();
    std::string replies;
    EXPECT_EQ(Filter(filter, c.answers + "k", replies), "k") << c.name;
    EXPECT_EQ(replies, "") << c.name;
    EXPECT_EQ(filter.DoorDoes(kEcho), c.door_echo) << c.name;
    EXPECT_EQ(filter.DoorDoes(kBinary), c.door_binary) << c.name;
    EXPECT_EQ(filter.ClientDoes(kBinary), c.client_binary) << c.name;
    // The state must also show in the output: a bare CR where the door is in binary, CR NUL where
    // it is not.
    EXPECT_EQ(Escape(filter, "\r"), c.door_binary ? "\r" : "\r\0"s) << c.name;
  }
}

// Two ends that both offer and both answer settle in one exchange: no
// answer is ever answered again.
TEST(TelnetFilter, TwoEndsThatBothOfferSettleAtOnce) {
  // Two filters face each other, each taking the other for its client; to[n] holds the bytes on
  // their way to end n.
  TelnetFilter ends[2];
  std::string to[2];
  ends[0].OfferOptions(to[1]);
  ends[1].OfferOptions(to[0]);
  int exchanges = 0;
  // The limit of ten turns two ends that answer each other for ever into a failed count rather
  // than a test that hangs.
  for (; exchanges < 10 && !(to[0].empty() && to[1].empty()); ++exchanges) {
    // Replies are gathered apart and delivered in the next round, so both ends work on what was
    // sent in the same round. The first round takes the offers and yields the answers; the second
    // takes the answers and yields nothing.
    std::string next[2];
    for (int side = 0; side < 2; ++side) EXPECT_EQ(Filter(ends[side], to[side], next[1 - side]), "");
    to[0] = next[0];
    to[1] = next[1];
  }
  EXPECT_EQ(exchanges, 2) << "the offers, then the answers, then nothing";
  for (const TelnetFilter& end : ends) {
    EXPECT_TRUE(end.DoorDoes(kBinary));
    EXPECT_TRUE(end.ClientDoes(kBinary));
    EXPECT_TRUE(end.DoorDoes(kSuppressGoAhead));
    // Answers come in the order of the offers, so DONT ECHO arrives ahead of the answer to the
    // timing mark, which therefore does not put echo in force.
    EXPECT_FALSE(end.DoorDoes(kEcho)) << "each refuses the other's echo";
  }
}

TEST(TelnetFilter, TakesCommandsOutOfInput) {
  // A subnegotiation runs up to ff f0, and a doubled 255 inside it is data, not its end. The last
  // three commands are two bytes long and have no option byte, so the k right after them must be
  // kept.
  const struct {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"plain keys", "abc", "abc"},
      {"doubled 255",
       "a\xff\xff"
       "b"s,
       "a\xff"
       "b"s},
      {"subnegotiation", "q\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0r"s, "qr"},
      {"255 inside subnegotiation", "\xff\xfa\x18\xff\xff\xff\xf0z"s, "z"},
      {"nop", "\xff\xf1k"s, "k"},
      {"are you there", "\xff\xf6k"s, "k"},
      {"end of file", "\xff\xeck"s, "k"},
  };
  for (const auto& c : cases) {
    TelnetFilter filter = Offered();
    EXPECT_EQ(Filter(filter, c.in), c.out) << c.name;
  }
}

TEST(TelnetFilter, LineEndsInFollowTheClientsBinary) {
  // Outside binary a CR is kept and one NUL or LF right after it is dropped: "\r\n\n" gives
  // "\r\n", as the second LF no longer belongs to the CR. Only the client's side of BINARY counts
  // for input, so DO BINARY, which covers what the door sends, changes nothing here.
  const struct {
    const char* name;
    std::string agreed;  // the client's answers before the bytes
    std::string in;
    std::string out;
  } cases[] = {
      {"NVT: CR NUL is CR", "", "a\r\0b"s, "a\rb"},
      {"NVT: CR LF is CR", "", "a\r\nb", "a\rb"},
      {"NVT: CR CR NUL", "", "\r\r\0"s, "\r\r"},
      {"NVT: CR then a key", "", "\rx", "\rx"},
      {"NVT: CR then 255", "", "\r\xff\xff", "\r\xff"},
      {"NVT: NUL and LF alone stay", "", "\0\n"s, "\0\n"s},
      {"NVT: LF LF after CR", "", "\r\n\n", "\r\n"},
      {"NVT while the offer is refused", "\xff\xfc\x00"s, "\r\0\r\n"s, "\r\r"},
      {"NVT with only the door in binary", "\xff\xfd\x00"s, "\r\0\r\n"s, "\r\r"},
      {"binary: CR NUL stays", "\xff\xfb\x00"s, "a\r\0b"s, "a\r\0b"s},
      {"binary: CR LF stays", "\xff\xfb\x00"s, "a\r\nb", "a\r\nb"},
      {"binary: 255 still doubled", "\xff\xfb\x00"s, "\r\xff\xff", "\r\xff"},
      {"binary turned off again", "\xff\xfb\x00\xff\xfc\x00"s, "\r\0"s, "\r"},
  };
  for (const auto& c : cases) {
    TelnetFilter filter = Offered();
    // The answers hold commands only, so they leave no CR waiting for its second byte when the
    // row's input begins.
    Filter(filter, c.agreed);
    EXPECT_EQ(Filter(filter, c.in), c.out) << c.name;
  }
}

TEST(TelnetFilter, LineEndsOutFollowTheDoorsBinary) {
  // Outside binary each CR is followed by a NUL, even before a LF, so "\r\n" goes out as "\r\0\n".
  // The 255 is doubled in both states, because a single one would start a command.
  const struct {
    const char* name;
    std::string agreed;
    std::string out;  // what "a\rb\r\n\xff" goes out as
  } cases[] = {
      {"offered, not yet answered", "", "a\r\0b\r\0\n\xff\xff"s},
      {"refused", "\xff\xfe\x00"s, "a\r\0b\r\0\n\xff\xff"s},
      {"only the client in binary", "\xff\xfb\x00"s, "a\r\0b\r\0\n\xff\xff"s},
      {"agreed", "\xff\xfd\x00"s, "a\rb\r\n\xff\xff"},
      {"all agreed", kAllAgreed, "a\rb\r\n\xff\xff"},
      {"agreed, then turned off", "\xff\xfd\x00\xff\xfe\x00"s, "a\r\0b\r\0\n\xff\xff"s},
  };
  for (const auto& c : cases) {
    TelnetFilter filter = Offered();
    Filter(filter, c.agreed);
    EXPECT_EQ(Escape(filter, "a\rb\r\n\xff"), c.out) << c.name;
  }
}

// Commands, a subnegotiation and NVT line ends, cut at every two points:
// the same data and the same replies come out.
TEST(TelnetFilter, ResumesACommandOrALineEndSplitAcrossReads) {
  // 27 bytes, with both kinds of reply in them: WILL SUPPRESS-GO-AHEAD is agreed to and DO NAWS
  // refused. The literal is broken before b, c and f, since a hex escape would take these letters
  // as its own digits.
  const std::string whole =
      "a\xff\xfa\x18\x01\xff\xf0"
      "b\xff\xfb\x03"
      "c\r\0d\xff\xfd\x1f\r\ne\xff\xff"
      "f\r\0g"s;
  const std::string data =
      "abc\rd\re\xff"
      "f\rg";
  const std::string replies = "\xff\xfd\x03\xff\xfc\x1f";
  for (size_t first = 0; first <= whole.size(); ++first) {
    // Starting at the first cut makes 406 pairs of cuts, some with an empty piece; an empty read
    // must neither end nor lose a command that is under way.
    for (size_t second = first; second <= whole.size(); ++second) {
      TelnetFilter filter = Offered();
      std::string got_replies;
      std::string got = Filter(filter, whole.substr(0, first), got_replies);
      got += Filter(filter, whole.substr(first, second - first), got_replies);
      got += Filter(filter, whole.substr(second), got_replies);
      EXPECT_EQ(got, data) << "cut at " << first << " and " << second;
      EXPECT_EQ(got_replies, replies) << "cut at " << first << " and " << second;
    }
  }
}

// Everything the state decides: each option on each side.
std::string Agreed(const TelnetFilter& filter) {
  std::string agreed;
  // An int, because a uint8_t would wrap from 255 to 0 and the loop would not end. The result has
  // two characters for each option, 512 in all, so two states can be compared as strings.
  for (int option = 0; option < 256; ++option) {
    agreed += filter.DoorDoes(static_cast<uint8_t>(option)) ? 'W' : '-';
    agreed += filter.ClientDoes(static_cast<uint8_t>(option)) ? 'D' : '-';
  }
  return agreed;
}

// Random streams of telnet pieces: fed whole or in pieces they give the same
// data, replies and state, and every reply is one WILL, WONT, DO or DONT.
TEST(TelnetFilter, RandomStreamsCutAnywhereGiveTheSameDataRepliesAndState) {
  // Lone command bytes, options and line ends stand beside whole commands, so the streams also
  // hold commands that are cut short, nested or meaningless.
  const std::string pieces[] = {
      "\xff", "\xfb",          "\xfc",          "\xfd",          "\xfe",          "\xfa",        "\xf0", "\xf1",
      "\0"s,  "\x01",          "\x03",          "\x06",          "\x18",          "\x1f",        "\r",   "\n",
      "a",    "\xff\xfb\x00"s, "\xff\xfd\x00"s, "\xff\xfc\x00"s, "\xff\xfe\x00"s, "\xff\xfc\x06"};
  // The fixed seed draws the same streams in each run with the same standard library, so a failure
  // can be repeated.
  std::mt19937 generator(20261224);
  // Both ends of the range can be drawn, hence the size less one.
  std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
  // Counts pieces, not bytes: the longest piece has three bytes, so a stream has at most 600, and
  // it may be empty.
  std::uniform_int_distribution<size_t> length(0, 200);
  for (int round = 0; round < 2000; ++round) {
    std::string stream;
    for (size_t count = length(generator); count > 0; --count) stream += pieces[piece(generator)];

    TelnetFilter whole = Offered();
    std::string whole_replies;
    const std::string whole_data = Filter(whole, stream, whole_replies);
    // The filter writes over its own input, so it may drop bytes but never add any.
    ASSERT_LE(whole_data.size(), stream.size());
    ASSERT_EQ(whole_replies.size() % 3, 0u) << testing::PrintToString(stream);
    for (size_t at = 0; at < whole_replies.size(); at += 3) {
      ASSERT_EQ(whole_replies[at], '\xff');
      // 251 to 254 are WILL, WONT, DO and DONT. The cast is needed where char is signed: there
      // \xfb would compare as -5.
      ASSERT_GE(static_cast<uint8_t>(whole_replies[at + 1]), 251);
    }

    TelnetFilter cut = Offered();
    std::string cut_replies;
    std::string cut_data;
    std::uniform_int_distribution<size_t> step(1, 7);
    for (size_t at = 0; at < stream.size();) {
      // Pieces of one to seven bytes, the last cut down to what is left. This way a command is
      // often split, and a piece may also hold several.
      const size_t size = std::min(step(generator), stream.size() - at);
      cut_data += Filter(cut, stream.substr(at, size), cut_replies);
      at += size;
    }
    ASSERT_EQ(cut_data, whole_data) << testing::PrintToString(stream);
    ASSERT_EQ(cut_replies, whole_replies);
    // Equal data and replies are not enough: a side wrongly switched without a reply would show
    // only here.
    ASSERT_EQ(Agreed(cut), Agreed(whole));
  }
}

}  // namespace
