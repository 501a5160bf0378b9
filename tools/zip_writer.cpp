// Zip archives built in memory through libzip: an archive over a buffer
// source, the members added from buffers, the result read back out.
#include "tools/zip_writer.hpp"

#include <zip.h>

#include <memory>

namespace tools {

namespace {

constexpr zip_uint32_t kUnixRegularFile = 0100000;
constexpr uint32_t kPlainFilePermissions = 0644;

// Frees a source that no archive owns any more.
struct SourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using OwnedSource = std::unique_ptr<zip_source_t, SourceFree>;

// Adds one member, deflated, with its time and its Unix file mode. The name
// goes in as its bytes (marked UTF-8 only when it is valid UTF-8 and not
// plain ASCII), whatever control bytes it holds.
bool AddMember(zip_t* archive, const ZipMember& member, std::time_t modified) {
  zip_source_t* data = zip_source_buffer(archive, member.bytes.data(), member.bytes.size(), 0);
  if (data == nullptr) return false;
  const zip_int64_t index = zip_file_add(archive, member.name.c_str(), data, ZIP_FL_ENC_GUESS);
  if (index < 0) {
    zip_source_free(data);
    return false;
  }
  const auto entry = static_cast<zip_uint64_t>(index);
  const uint32_t permissions = member.permissions != 0 ? member.permissions : kPlainFilePermissions;
  return zip_set_file_compression(archive, entry, ZIP_CM_DEFLATE, 9) == 0 &&
         zip_file_set_mtime(archive, entry, modified, 0) == 0 &&
         zip_file_set_external_attributes(archive, entry, 0, ZIP_OPSYS_UNIX, (kUnixRegularFile | permissions) << 16) ==
             0;
}

// The bytes a closed archive left in its buffer source.
std::optional<std::string> ReadBack(zip_source_t* buffer) {
  zip_stat_t stat;
  if (zip_source_stat(buffer, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) return std::nullopt;
  std::string bytes(stat.size, '\0');
  if (zip_source_open(buffer) != 0) return std::nullopt;
  const zip_int64_t read = zip_source_read(buffer, bytes.data(), bytes.size());
  zip_source_close(buffer);
  if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) return std::nullopt;
  return bytes;
}

}  // namespace

// Opens an archive over an empty buffer, adds the members, closes it (which
// writes it into the buffer) and reads the buffer back.
std::optional<std::string> BuildZip(const std::vector<ZipMember>& members, std::time_t modified) {
  OwnedSource buffer(zip_source_buffer_create(nullptr, 0, 0, nullptr));
  if (!buffer) return std::nullopt;
  zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, nullptr);
  if (archive == nullptr) return std::nullopt;
  // The archive would free the source on closing; the bytes are read after.
  zip_source_keep(buffer.get());
  for (const ZipMember& member : members) {
    if (!AddMember(archive, member, modified)) {
      zip_discard(archive);
      return std::nullopt;
    }
  }
  // The buffers the members were added from are read here, while they live.
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    return std::nullopt;
  }
  return ReadBack(buffer.get());
}

}  // namespace tools
