#pragma once
// A file written through checked system calls. Every write and the close report failure (a
// full disk, /dev/full, a file system gone away), so a file cut short is never taken for one
// written. Writes are buffered until Flush, Close or 64 KB; after the first failure the rest
// are dropped and Error() keeps the cause.
#include <string>
#include <string_view>

namespace eng {

class OutputFile {
 public:
  enum class Mode { Truncate, Append };
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False, with Error() saying why, when the file cannot be made or opened.
  bool Open(const std::string& path, Mode mode);
  bool IsOpen() const { return fd_ >= 0; }
  // False once anything failed.
  bool Write(std::string_view bytes);
  bool Flush();
  // Writes what is buffered and closes; false when that or anything before failed.
  bool Close();
  bool Failed() const { return !error_.empty(); }
  // The first failure, e.g. "No space left on device"; empty when none.
  const std::string& Error() const { return error_; }
  const std::string& Path() const { return path_; }

 private:
  void Fail(int error);
  int fd_ = -1;
  std::string path_;
  std::string buffer_;
  std::string error_;
};

// Writes `bytes` as the whole of `path` (made or replaced). On failure `error` names the file
// and the cause, and a regular file left cut short is removed.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace eng
