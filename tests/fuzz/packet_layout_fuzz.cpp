// Fuzz target for the packet rules' layout reader and the unpacking of
// members. The input is an archive: read, it is refused or its entries keep
// every rule the reader promises: at most 64 of them, each one's data
// inside the archive and apart from every other's, every name one the
// member rules pass, the claimed sizes within the bounds. Every member of
// an accepted archive is then unpacked: whole and of its recorded size, or
// refused as damaged or too large, never past the member bound.
//
// Built with -DDINORO_LIBFUZZER and -fsanitize=fuzzer, libFuzzer drives
// LLVMFuzzerTestOneInput. Otherwise main() runs a bounded, deterministic
// campaign: random inputs of dictionary tokens, and a good archive of three
// members with random bytes changed and cut short:
//   packet_layout_fuzz [inputs (20000)] [seed]
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "data/packet_data.hpp"
#include "data/packet_members.hpp"
#include "tests/fuzz/fuzz_campaign.hpp"
#include "tests/fuzz/fuzz_toolkit.hpp"

namespace {

using fuzz_toolkit::Require;

// The accepted layout keeps the rules.
void RequireSoundLayout(const std::string& archive, const data::PacketLayout& layout) {
  Require(layout.entries.size() <= data::kMostMembers, "no more entries than the bound");
  uint64_t claimed = 0;
  std::vector<std::pair<uint64_t, uint64_t>> ranges;
  for (const data::PacketEntry& entry : layout.entries) {
    Require(entry.data_offset <= archive.size() && entry.packed_size <= archive.size() - entry.data_offset,
            "every entry's data lies inside the archive");
    Require(data::CheckMember(entry.name, entry.size) == data::PacketProblem::kNone, "every name passes the rules");
    Require(entry.method == 0 || entry.method == 8, "every entry stored or deflated");
    claimed += entry.size;
    ranges.emplace_back(entry.header_offset, entry.data_offset + entry.packed_size);
  }
  Require(claimed <= data::kLargestUnpacked, "the claimed sizes within the bound");
  std::sort(ranges.begin(), ranges.end());
  for (size_t index = 1; index < ranges.size(); ++index) {
    Require(ranges[index - 1].second <= ranges[index].first, "no two entries share data");
  }
}

// Every member unpacks whole, as recorded, or is refused within the bound.
void RequireSoundUnpacking(const std::string& archive, const data::PacketLayout& layout) {
  for (const data::PacketEntry& entry : layout.entries) {
    std::string bytes;
    const data::PacketProblem problem = data::UnpackMemberData(archive, entry, bytes);
    Require(problem == data::PacketProblem::kNone || problem == data::PacketProblem::kDamaged ||
                problem == data::PacketProblem::kMemberTooLarge,
            "a member unpacks, or is damaged or too large");
    Require(problem != data::PacketProblem::kNone || bytes.size() == entry.size, "an unpacked member is its size");
    Require(bytes.size() <= data::kLargestMember + 65536, "unpacking stops at the member bound");
  }
}

void RunInput(const uint8_t* data, size_t size) {
  const std::string archive(reinterpret_cast<const char*>(data), size);
  const data::PacketLayout layout = data::ReadPacketLayout(archive);
  if (layout.problem == data::PacketProblem::kNone) {
    RequireSoundLayout(archive, layout);
    RequireSoundUnpacking(archive, layout);
  } else {
    Require(layout.entries.empty(), "a refused archive gives no entries");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunInput(data, size);
  return 0;
}

#ifndef DINORO_LIBFUZZER

#include "data/zip_format.hpp"
#include "data/zip_records.hpp"
#include "tests/support/hand_built_zip.hpp"

namespace {

constexpr size_t kLongestInput = 4000;

// An archive of one deflated menu laid out with the zip records, and where
// its deflated data lies.
struct DeflatedArchive {
  std::string bytes;
  size_t data_start = 0;
  size_t data_length = 0;
};

DeflatedArchive MakeDeflatedArchive() {
  std::string menu;
  for (int line = 0; line < 60; ++line) menu += "\x1b[1;33m" + std::to_string(line) + " Pizza Margherita\r\n";
  const std::string packed = *data::zip::RawDeflated(menu, 6);
  data::zip::MemberRecord member;
  member.name = "menu1.ans";
  member.method = data::zip::kDeflated;
  member.crc = test_support::Crc32(menu);
  member.packed_size = static_cast<uint32_t>(packed.size());
  member.size = static_cast<uint32_t>(menu.size());
  member.unix_mode = 0100644;
  DeflatedArchive archive;
  archive.bytes = data::zip::LocalHeader(member);
  archive.data_start = archive.bytes.size();
  archive.data_length = packed.size();
  archive.bytes += packed;
  const std::string directory = data::zip::DirectoryEntry(member);
  const auto directory_offset = static_cast<uint32_t>(archive.bytes.size());
  archive.bytes += directory + data::zip::EndRecord(1, static_cast<uint32_t>(directory.size()), directory_offset);
  return archive;
}

// A good archive with random bytes put at random places, cut at a random
// length; or, every other input, a deflated member whose data alone has
// random bytes put in it, for the unpacking to meet.
void RunMutatedArchive(std::mt19937& generator, const uint8_t* data, size_t size) {
  static const std::string good = test_support::BuildZip(
      {{"restad.ans", "\x1b[2;3Hadvert", 0100644}, {"sub/", "", 040755}, {"temp.dat", std::string(136, 'x'), 0}});
  static const DeflatedArchive deflated = MakeDeflatedArchive();
  std::string archive;
  if (generator() % 2 == 0) {
    archive = good;
    std::uniform_int_distribution<size_t> place(0, archive.size() - 1);
    for (size_t index = 0; index < size && index < 16; ++index)
      archive[place(generator)] = static_cast<char>(data[index]);
    archive.resize(std::uniform_int_distribution<size_t>(archive.size() * 3 / 4, archive.size())(generator));
  } else {
    archive = deflated.bytes;
    std::uniform_int_distribution<size_t> place(deflated.data_start, deflated.data_start + deflated.data_length - 1);
    for (size_t index = 0; index < size && index < 4; ++index)
      archive[place(generator)] = static_cast<char>(data[index]);
  }
  RunInput(reinterpret_cast<const uint8_t*>(archive.data()), archive.size());
}

}  // namespace

int main(int argument_count, char** arguments) {
  return fuzz_campaign::RunCampaign(argument_count, arguments, 20270102, "packet_layout_fuzz", kLongestInput,
                                    "every accepted layout kept the packet rules", RunMutatedArchive);
}

#endif
