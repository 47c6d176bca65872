/*
 * Buffers output in memory and writes it to a file descriptor once 64 KiB have gathered, or on
 * Flush or Close. The first error sticks until the next Open and makes later writes fail. A true
 * result from Write may only mean the bytes are buffered, so Close has the final word.
 */
#include "engine/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {
namespace {
constexpr size_t kBufferLimit = 64 * 1024;
}  // namespace

OutputFile::~OutputFile() { Close(); }

bool OutputFile::Open(const std::string& path, Mode mode) {
  Close();
  path_ = path;
  error_.clear();
  buffer_.clear();
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == Mode::Append ? O_APPEND : O_TRUNC);
  fd_ = ::open(path.c_str(), flags, 0644);
  if (fd_ < 0) Fail(errno);
  return fd_ >= 0;
}

void OutputFile::Fail(int error) {
  if (error_.empty()) error_ = std::strerror(error);
}

bool OutputFile::Write(std::string_view bytes) {
  if (fd_ < 0 || Failed()) return false;
  buffer_.append(bytes);
  return buffer_.size() < kBufferLimit || Flush();
}

bool OutputFile::Flush() {
  if (fd_ < 0 || Failed()) return false;
  size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno; treating it as a full disk also keeps the loop from
      // spinning forever.
      Fail(n < 0 ? errno : ENOSPC);
      break;
    }
    done += static_cast<size_t>(n);
  }
  buffer_.clear();
  return !Failed();
}

bool OutputFile::Close() {
  if (fd_ < 0) return !Failed();
  // The result can be ignored here: a failure stays in error_, and the descriptor must be closed
  // either way.
  Flush();
  // A close that fails (a quota or a network file system reporting late) loses data too.
  if (::close(fd_) != 0) Fail(errno);
  fd_ = -1;
  return !Failed();
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error) {
  OutputFile out;
  if (!out.Open(path, OutputFile::Mode::Truncate)) {
    error = "cannot write " + path + ": " + out.Error();
    return false;
  }
  if (out.Write(bytes) && out.Close()) return true;
  // Needed when Write failed and Close was skipped; after a failed Close it does nothing.
  out.Close();
  error = "cannot write " + path + ": " + out.Error();
  // What is left is ours and cut short; a device such as /dev/full stays.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
  return false;
}

}  // namespace eng
