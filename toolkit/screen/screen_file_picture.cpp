// A SAUCE record found from the file's end: "SAUCE00" at the start of its
// last 128 bytes, a comment block before it where it stands, and the Ctrl-Z.
#include "toolkit/screen/screen_file_picture.hpp"

#include <algorithm>

namespace toolkit {

uint64_t ScreenFilePictureSize(std::string_view tail, uint64_t file_size) {
  constexpr size_t kRecordSize = 128;
  constexpr size_t kCommentCountAt = 104;
  constexpr size_t kCommentLineSize = 64;
  constexpr std::string_view kRecordId = "SAUCE00";
  constexpr std::string_view kCommentId = "COMNT";
  if (tail.size() < kRecordSize || tail.size() > file_size) return file_size;
  const std::string_view record = tail.substr(tail.size() - kRecordSize);
  if (record.substr(0, kRecordId.size()) != kRecordId) return file_size;
  size_t end = tail.size() - kRecordSize;
  // The comment block is taken only where it stands: counts in the record
  // are often wrong, and a missing block leaves the picture as it is.
  const size_t comment_lines = static_cast<unsigned char>(record[kCommentCountAt]);
  const size_t comment_size = kCommentId.size() + kCommentLineSize * comment_lines;
  if (comment_lines > 0 && end >= comment_size && tail.substr(end - comment_size, kCommentId.size()) == kCommentId) {
    end -= comment_size;
  }
  if (end > 0 && tail[end - 1] == '\x1a') --end;
  return file_size - (tail.size() - end);
}

std::string_view ScreenFilePicture(std::string_view file) {
  const std::string_view tail = file.substr(file.size() - std::min(file.size(), kSauceTailSize));
  return file.substr(0, static_cast<size_t>(ScreenFilePictureSize(tail, file.size())));
}

}  // namespace toolkit
