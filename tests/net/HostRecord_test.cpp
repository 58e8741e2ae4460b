// The host record, share markers and discovery datagrams.

#include "net/HostRecord.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "net/Sock.h"
#include "support/TempDir.h"

namespace {

THostRecord Sample() {
  THostRecord record;
  record.Build("192.168.1.20", "teacher-pc", "理科室", true);
  record.SetPort(55089);
  record.Seal();
  return record;
}

std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                static_cast<std::streamsize>(bytes.size()));
}

// The byte offsets here are read straight from the sealed sample record: host name text starts at
// 260, the port's low byte is at 1028, and the link name begins at 324.
TEST(HostRecord, FieldsStayInsideTheirPlaces) {
  THostRecord record = Sample();
  EXPECT_EQ(record.Magic(), kHostRecordMagic);
  EXPECT_EQ(record.Bytes[4], '1');
  EXPECT_EQ(record.Bytes[260], 't');
  EXPECT_EQ(record.Bytes[472], 'S');
  EXPECT_EQ(record.Bytes[1028], 55089 & 255);
  EXPECT_TRUE(record.IsValid());
  // A text as long as its field fills it without a terminator and is read
  // back bounded by the field.
  record.SetHostName(std::string(80, 'h'));
  // An 80-character name is cut to its 64-byte field, from 260 up to 324. It carries no
  // terminator, and reading stops at the field's end.
  EXPECT_EQ(record.HostName(), std::string(64, 'h'));
  // 0xE7 is the first UTF-8 byte of the link name, so the long host name did not spill into the
  // next field.
  EXPECT_EQ(record.Bytes[324], 0xE7);  // the link name is untouched
  EXPECT_EQ(record.LinkName(), "理科室");
  EXPECT_FALSE(record.IsValid());  // not sealed again
}

TEST(ShareMarker, RoundTripsThroughAFileMadeOnlyOnce) {
  TTempDir dir;
  // The share marker path takes the board file's stem with the .tmn extension. An empty board path
  // gives ".tmn" in the given folder.
  const std::string path = ShareMarkerPath(dir.File("lesson.tmb"), dir.Path);
  EXPECT_EQ(path, dir.File("lesson.tmn"));
  EXPECT_EQ(ShareMarkerPath("", dir.Path), dir.File(".tmn"));
  // The returned descriptor stays open, so RewriteShareMarker can later update the same file in
  // place.
  const int fd = CreateShareMarkerFile(path, Sample());
  ASSERT_GE(fd, 0);
  EXPECT_EQ(CreateShareMarkerFile(path, Sample()), -1);  // never over an existing one
  const std::vector<std::uint8_t> bytes = ReadAll(path);
  // The marker holds two copies of the record, stored scrambled. That is why the plain byte at
  // offset 4 differs from the record's '1'.
  ASSERT_EQ(bytes.size(), 2 * kHostRecordSize);
  EXPECT_NE(bytes[4], '1');  // scrambled
  const std::optional<THostRecord> read = ReadShareMarkerFile(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Bytes, Sample().Bytes);
  // The port learned later is written over both copies.
  THostRecord later = Sample();
  later.SetPort(55188);
  later.Seal();
  ASSERT_TRUE(RewriteShareMarker(fd, later));
  EXPECT_EQ(ReadShareMarkerFile(path)->Port(), 55188);
  close(fd);
}

TEST(ShareMarker, AnyDamageRejectsIt) {
  TTempDir dir;
  const std::vector<std::uint8_t> good = ShareMarkerBytes(Sample());
  ASSERT_TRUE(ParseShareMarker(good));
  struct TCase {
    const char* Name;
    std::function<void(std::vector<std::uint8_t>&)> Damage;
  };
  // Flipping the same byte in both copies keeps them equal, yet the marker must still be rejected.
  // Agreement between the copies alone is therefore not enough to accept it.
  const std::vector<TCase> cases = {
      {"a byte of the first copy", [](auto& b) { b[100] ^= 1; }},
      {"a byte of the second copy", [](auto& b) { b[kHostRecordSize + 100] ^= 1; }},
      {"the same byte of both copies", [](auto& b) { b[100] ^= 1, b[kHostRecordSize + 100] ^= 1; }},
      {"cut short", [](auto& b) { b.resize(2 * kHostRecordSize - 1); }},
      {"empty", [](auto& b) { b.clear(); }},
  };
  for (const TCase& c : cases) {
    std::vector<std::uint8_t> bytes = good;
    c.Damage(bytes);
    EXPECT_FALSE(ParseShareMarker(bytes)) << c.Name;
    WriteAll(dir.File("m.tmn"), bytes);
    EXPECT_FALSE(ReadShareMarkerFile(dir.File("m.tmn"))) << c.Name;
  }
  // A checksum off by one in an otherwise well-formed marker.
  THostRecord off = Sample();
  // The byte is changed without calling Seal again, so only the checksum comparison can catch it.
  off.Bytes[1032] += 1;
  EXPECT_FALSE(ParseShareMarker(ShareMarkerBytes(off)));
  EXPECT_FALSE(ReadShareMarkerFile(dir.File("none.tmn")));
}

TEST(Discovery, TheQueryNamesKnownBoardsByTheirLastOctet) {
  const std::vector<std::uint8_t> query = BuildServerQuery(55090, 55089, {20, 31});
  // The known octets 20 and 31 are appended as raw bytes 0x14 and 0x1F after the share port, and a
  // NUL ends the query.
  const std::string expected = std::string("GetServerInfo.Tarmola.BR0001:55090\n55089:") + '\x14' + '\x1f' + '\0';
  EXPECT_EQ(std::string(query.begin(), query.end()), expected);
  const std::optional<TServerQuery> parsed = ParseServerQuery(query);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->ReplyPort, 55090);
  EXPECT_EQ(parsed->SharePort, 55089);
  EXPECT_EQ(parsed->KnownOctets, (std::vector<std::uint8_t>{20, 31}));
  const std::vector<std::uint8_t> plain = BuildServerQuery(55090, 55089, {});
  EXPECT_EQ(std::string(plain.begin(), plain.end()), std::string("GetServerInfo.Tarmola.BR0001:55090\n") + '\0');
  // A query built with no known boards carries no share port, and parsing reports that as -1.
  EXPECT_EQ(ParseServerQuery(plain)->SharePort, -1);
}

TEST(Discovery, AReplyPortOutsideThePortRangeIsNoQuery) {
  // A reply port of 0 or 65536 is out of range, "-5" is negative, "" is empty, and the last value
  // overflows any integer. Each one must make the query invalid.
  for (const char* port : {"0", "65536", "-5", "", "99999999999999999999"}) {
    const std::string text = std::string(kServerQueryTag) + port + "\n";
    EXPECT_FALSE(ParseServerQuery({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})) << port;
  }
}

TEST(Discovery, TheSelfProbeCarriesItsText) {
  EXPECT_EQ(ParseSelfProbe(BuildSelfProbe("")), "");
  EXPECT_EQ(ParseSelfProbe(BuildSelfProbe("abc")), "abc");
  // A server query is not a self probe, so the parser refuses it instead of returning some text.
  EXPECT_FALSE(ParseSelfProbe(BuildServerQuery(1, 2, {})));
}

}  // namespace
