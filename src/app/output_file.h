// A file a run writes for the user: the trace and the recording. Both hold preference values, so
// the file is the user's only (0600); it is never written through a symbolic link (a planted link
// would have the run truncate whatever it points at) and only as a regular file (a device is no
// file to read back: /dev/null would swallow it without a word, a pipe could stall the run). It is
// made when the run starts, so a file that cannot be written is a bad argument before the first
// frame, and written through the descriptor that was checked, so the file checked is the file
// written.
#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string_view>
#include <vector>

#include "platform/core/result.h"

namespace fw::app {

class OutputFile {
 public:
  /// Creates the file, or empties the regular file there; `what` names it in messages ("trace").
  static Result<std::unique_ptr<OutputFile>> Create(const std::filesystem::path& file,
                                                    std::string_view what);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Written as it goes (the trace's lines).
  std::ostream& stream() { return stream_; }
  /// Replaces what the file holds with `text` (the recording, written whole at the end).
  Status Replace(std::string_view text);
  /// Writes out what the stream holds; an error names the file when any write failed.
  Status Finish();

 private:
  /// The stream's buffer, emptied into the descriptor.
  class Buffer final : public std::streambuf {
   public:
    explicit Buffer(int fd);
    int error() const { return error_; }

   protected:
    int_type overflow(int_type c) override;
    int sync() override;

   private:
    bool Drain();
    int fd_;
    int error_ = 0;  // the errno of the first failed write
    std::vector<char> bytes_;
  };

  OutputFile(int fd, std::filesystem::path file, std::string_view what);
  Status Failed(int error) const;

  int fd_;
  std::filesystem::path file_;
  std::string what_;
  Buffer buffer_;
  std::ostream stream_;
};

}  // namespace fw::app
