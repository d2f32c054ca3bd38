/*
 * Sends caches to a GPS device as a GPX file, on request with a second file for the additional
 * waypoints. The export goes to staging files in the system's temporary folder, so its size can be
 * held against the free space before any file is written to the device. Each file is then copied
 * under a temporary name into the destination folder, and only when all copies are complete are
 * they renamed over their targets. The result records how far this came, and the message function
 * turns it into text for the user.
 */
#include "device/device_send.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cachedb/cache_database.h"
#include "export/gpx_exporter.h"
#include "persist/text_util.h"

namespace fs = std::filesystem;

namespace {

constexpr char kGpxExtension[] = ".gpx";
constexpr char kCompanionSuffix[] = "-wpts";
// The GPX exporter's header names the program so; a file without it is
// another program's (or the unit's own) and is never replaced.
constexpr char kCreatorMark[] = "creator=\"Kestrava\"";
// Only this much of a file is searched for the creator mark.
constexpr size_t kHeaderBytes = 4096;

// Compares byte by byte. The casts are needed because std::tolower is undefined for negative
// values, which a plain char holding a UTF-8 byte can have.
bool endsWithIgnoringCase(const std::string& text, const std::string& end) {
  if (text.size() < end.size()) return false;
  for (size_t i = 0; i < end.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) !=
        std::tolower(static_cast<unsigned char>(end[i]))) {
      return false;
    }
  }
  return true;
}

// Counts the blocks open to ordinary users (f_bavail), not those reserved for the system. The
// block size is handed out as well, for rounding file sizes up. On failure errno is left for the
// caller to read.
bool freeSpace(const std::string& folder, uint64_t& free, uint64_t& block) {
  struct statvfs status {};
  if (statvfs(folder.c_str(), &status) != 0) return false;
  block = status.f_frsize != 0 ? status.f_frsize : status.f_bsize;
  free = static_cast<uint64_t>(status.f_bavail) * block;
  return true;
}

// A size that cannot be read counts as 0.
uint64_t fileSize(const std::string& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return error ? 0 : static_cast<uint64_t>(size);
}

// A file in the system's temporary folder that the export is written to
// first, so its size is known before the device is touched; removed again
// with the object.
class StagingFile {
 public:
  StagingFile() {
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "kestrava-send-XXXXXX").string();
    // mkstemp creates the file and writes the final name into pattern. Only the name is needed,
    // since the exporter opens the file by path, so the descriptor is closed at once.
    const int descriptor = mkstemp(pattern.data());
    if (descriptor >= 0) {
      close(descriptor);
      path_ = pattern;
    } else {
      errorCode_ = errno;
    }
  }
  ~StagingFile() {
    if (!path_.empty()) std::remove(path_.c_str());
  }
  // A copy would remove the same file a second time, possibly while the other object still needs
  // it.
  StagingFile(const StagingFile&) = delete;
  StagingFile& operator=(const StagingFile&) = delete;

  // Empty when the file could not be created; errorCode() then holds the reason.
  const std::string& path() const { return path_; }
  int errorCode() const { return errorCode_; }

 private:
  std::string path_;
  int errorCode_ = 0;
};

// One file on its way to the device: copied to a temporary file in the
// destination folder and synced, later renamed over the target.
struct DeviceCopy {
  std::string source;
  std::string target;
  // Empty while there is nothing to clean up: before the copy is made and after the rename.
  std::string temporary;
};

// write() may take fewer bytes than asked, so the loop goes on from where it stopped: if 4000 of
// 65536 are taken, the next call offers the other 61536. A call interrupted by a signal is
// repeated. On false, errno tells why.
bool writeAll(int descriptor, const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t written = write(descriptor, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

// Copies source into a new temporary file beside target, with the old
// file's permissions (or the usual ones) and synced to the device.
bool copyToTemporary(DeviceCopy& copy, int& errorCode) {
  const fs::path target(copy.target);
  // The temporary file must lie in the target's own folder, because rename() does not work across
  // file systems. For trip.gpx the name is ".trip.gpx." and six characters chosen by mkstemp.
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) {
    errorCode = errno;
    return false;
  }
  // Noted before anything else can fail, so the caller can remove the file even after an
  // incomplete copy.
  copy.temporary = pattern;
  struct stat old {};
  // mkstemp makes files that only their owner can read, so the mode has to be set explicitly.
  const mode_t mode = stat(copy.target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  fchmod(descriptor, mode);  // a FAT volume has no modes: failing here changes nothing

  bool ok = true;
  std::ifstream in(copy.source, std::ios::binary);
  if (!in) {
    // The stream gives no error code of its own, so any failure to open the source is reported as
    // a missing file.
    errorCode = ENOENT;
    ok = false;
  }
  char buffer[1 << 16];
  while (ok && in) {
    in.read(buffer, sizeof buffer);
    // The last read usually hits the end and puts the stream in a failed state, but gcount() still
    // gives what arrived. A file of 70000 bytes comes as 65536 and then 4464.
    const auto count = static_cast<size_t>(in.gcount());
    if (count > 0 && !writeAll(descriptor, buffer, count)) {
      errorCode = errno;
      ok = false;
    }
  }
  // The loop ends at the end of the file and on a read error alike; bad() tells the error apart,
  // so a cut-off copy does not pass as complete.
  if (ok && in.bad()) {
    errorCode = EIO;
    ok = false;
  }
  if (ok && fsync(descriptor) != 0) {
    errorCode = errno;
    ok = false;
  }
  // Closed whatever happened before. A failure here can be a late write error and counts, but it
  // does not replace an earlier error code.
  if (close(descriptor) != 0 && ok) {
    errorCode = errno;
    ok = false;
  }
  return ok;
}

// Syncs the folder's entries, so the renamed files survive an unplugged
// device. A file system that cannot sync a folder says EINVAL; that is no
// failure of ours.
bool syncFolder(const std::string& folder, int& errorCode) {
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (descriptor < 0) {
    errorCode = errno;
    return false;
  }
  const bool ok = fsync(descriptor) == 0 || errno == EINVAL;
  // Saved before close(), which may change errno.
  if (!ok) errorCode = errno;
  close(descriptor);
  return ok;
}

// The target may be replaced: it does not exist, or it is a regular file
// (not a link) this program wrote.
bool mayReplace(const std::string& path) {
  struct stat status {};
  // lstat looks at a link itself instead of its target, so the check below can refuse links. An
  // error other than "does not exist" also means no: what cannot be examined is not replaced.
  if (lstat(path.c_str(), &status) != 0) return errno == ENOENT;
  return S_ISREG(status.st_mode) && writtenByThisProgram(path);
}

// Writes the additional waypoints of the caches to path and returns their number. Without any
// waypoint the file is still opened and closed, so it gets sent too. When opening fails nothing is
// written, and the caller learns of it through failed and errorCode.
long writeCompanion(const std::vector<Geocache*>& caches, CacheDatabase& database, const std::string& path,
                    bool& failed, int& errorCode) {
  GpxExporter exporter(&database);
  long written = 0;
  if (exporter.Open(path) != nullptr) {
    for (const Geocache* cache : caches) {
      if (!cache->hasCoordinates) continue;  // as the caches' file leaves it out
      for (const AdditionalWaypoint& waypoint : database.additionalWaypointsOf(*cache)) {
        exporter.WriteAdditional(waypoint, *cache);
        ++written;
      }
    }
  }
  exporter.Close();
  failed = exporter.failed();
  errorCode = exporter.errorCode();
  return written;
}

std::u16string path16(const std::string& path) { return fileNameToUtf16(path); }

}  // namespace

// Gives the file name to use on the device, or an empty string when the input is no plain name.
// Spaces and tabs around it are cut and the extension is added if absent: " trip " becomes
// "trip.gpx", "Trip.GPX" stays as it is, "a/b" gives "". Separators are refused so that the file
// cannot land outside the device's folder.
std::string deviceFileName(const std::string& name) {
  const size_t first = name.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  std::string trimmedName = name.substr(first, name.find_last_not_of(" \t") - first + 1);
  if (trimmedName == "." || trimmedName == "..") return {};
  for (const char c : trimmedName) {
    // Without the cast, the bytes of a UTF-8 letter could be negative and be taken for control
    // characters.
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return {};
  }
  if (!endsWithIgnoringCase(trimmedName, kGpxExtension)) trimmedName += kGpxExtension;
  return trimmedName;
}

// Puts the suffix before the extension and keeps the extension's spelling: "trip.gpx" becomes
// "trip-wpts.gpx", "Trip.GPX" becomes "Trip-wpts.GPX".
std::string companionFileName(const std::string& fileName) {
  const size_t stem = endsWithIgnoringCase(fileName, kGpxExtension) ? fileName.size() - 4 : fileName.size();
  return fileName.substr(0, stem) + kCompanionSuffix + fileName.substr(stem);
}

// A missing or unreadable file leaves the header empty and gives false.
bool writtenByThisProgram(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string header(kHeaderBytes, '\0');
  in.read(header.data(), static_cast<std::streamsize>(header.size()));
  header.resize(static_cast<size_t>(in.gcount()));
  const size_t gpx = header.find("<gpx");
  if (gpx == std::string::npos) return false;
  const size_t tagEnd = header.find('>', gpx);
  // The mark counts only inside the opening gpx tag, not in later text. If the tag does not end
  // within the bytes read, tagEnd is npos and a mark found anywhere after "<gpx" counts; a mark
  // not found is npos itself and never smaller.
  return header.find(kCreatorMark, gpx) < tagEnd;
}

// The steps run from harmless to final: name, folder, targets, export, space, copies, renames.
// Each failure returns at once with its status, and up to the first rename the files already on
// the device keep their content.
DeviceSendResult sendToDevice(const std::vector<Geocache*>& caches, CacheDatabase& database, const GpsDevice& device,
                              const DeviceSendOptions& options) {
  using Status = DeviceSendResult::Status;
  DeviceSendResult result;
  const std::string fileName = deviceFileName(options.name);
  if (fileName.empty()) {
    result.status = Status::BadName;
    result.failedPath = options.name;
    return result;
  }
  const fs::path folder(device.gpxFolder);
  result.path = (folder / fileName).string();
  // Stays empty when no waypoints are wanted; the replace check below and the message both go by
  // that.
  if (options.gpx.withWaypoints) result.waypointsPath = (folder / companionFileName(fileName)).string();

  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    // A handheld's GPX folder is made when the unit has none yet; a folder
    // the user chose must exist.
    if (!device.garmin || !fs::is_directory(device.root, error) || !fs::create_directories(folder, error)) {
      result.status = Status::NoFolder;
      result.failedPath = folder.string();
      // A folder that is merely absent may leave no error set, so ENOENT stands in for it.
      result.errorCode = error ? error.value() : ENOENT;
      return result;
    }
  }
  // Both targets are checked before any export, so a foreign companion file stops the send before
  // the caches' file is replaced.
  for (const std::string& path : {result.path, result.waypointsPath}) {
    if (!path.empty() && !mayReplace(path)) {
      result.status = Status::NotOurs;
      result.failedPath = path;
      return result;
    }
  }

  // Both are removed by their destructors on every return below. The second is created even if no
  // waypoints are wanted.
  StagingFile staged;
  StagingFile stagedWaypoints;
  if (staged.path().empty() || stagedWaypoints.path().empty()) {
    result.status = Status::Failed;
    result.errorCode = staged.errorCode() != 0 ? staged.errorCode() : stagedWaypoints.errorCode();
    result.failedPath = fs::temp_directory_path(error).string();
    return result;
  }
  GpxExportOptions gpx = options.gpx;
  // The waypoints go into the companion file, so they are switched off for the caches' file.
  gpx.withWaypoints = false;
  const ExportResult exported = exportGpxTo(caches, database, staged.path(), gpx);
  result.caches = exported.written;
  result.withoutCoordinates = exported.withoutCoordinates;
  if (exported.failed) {
    result.status = Status::Failed;
    result.errorCode = exported.errorCode;
    result.failedPath = staged.path();
    return result;
  }
  std::vector<DeviceCopy> copies = {{staged.path(), result.path, {}}};
  if (options.gpx.withWaypoints) {
    bool failed = false;
    result.waypoints = writeCompanion(caches, database, stagedWaypoints.path(), failed, result.errorCode);
    if (failed) {
      result.status = Status::Failed;
      result.failedPath = stagedWaypoints.path();
      return result;
    }
    copies.push_back({stagedWaypoints.path(), result.waypointsPath, {}});
  }

  uint64_t block = 0;
  // Measured after the export and before any temporary file exists on the device.
  if (!freeSpace(folder.string(), result.freeBefore, block)) {
    result.status = Status::Failed;
    result.errorCode = errno;
    result.failedPath = folder.string();
    return result;
  }
  // Each file takes whole blocks, and its temporary name one more for the
  // folder entry; the old file's space comes free only after the rename.
  uint64_t needed = 0;
  for (const DeviceCopy& copy : copies) {
    const uint64_t size = fileSize(copy.source);
    result.bytes += size;
    // Rounds the size up to whole blocks and adds one. With blocks of 4096, a file of 5000 bytes
    // takes 2 blocks, 8192, and needs 12288 with the extra one.
    needed += (size + block - 1) / block * block + block;
  }
  if (needed > result.freeBefore) {
    result.status = Status::NoSpace;
    return result;
  }

  // Cleans up after a failed copy or rename. Files already renamed have an empty temporary name
  // and are passed over, so a target in place is not touched.
  auto removeTemporaries = [&copies] {
    for (DeviceCopy& copy : copies) {
      if (!copy.temporary.empty()) std::remove(copy.temporary.c_str());
      copy.temporary.clear();
    }
  };
  // All copies must be complete before the first rename; a full or unplugged device then fails
  // here, with the old files still in place.
  for (DeviceCopy& copy : copies) {
    if (!copyToTemporary(copy, result.errorCode)) {
      result.status = Status::Failed;
      result.failedPath = copy.target;
      removeTemporaries();
      return result;
    }
  }
  for (DeviceCopy& copy : copies) {
    // Replaces the old file in one step, so the target name holds either the old content or the
    // new. The two renames are separate, though: if the second fails, the first stays done.
    if (std::rename(copy.temporary.c_str(), copy.target.c_str()) != 0) {
      result.status = Status::Failed;
      result.errorCode = errno;
      result.failedPath = copy.target;
      removeTemporaries();
      return result;
    }
    copy.temporary.clear();
    // From here on a failure can no longer claim that the device is unchanged; the message for
    // Failed depends on this.
    result.deviceChanged = true;
  }
  if (!syncFolder(folder.string(), result.errorCode)) {
    result.status = Status::Failed;
    result.failedPath = folder.string();
    return result;
  }
  // Only for the message. The files are in place by now, so a failure to read the space does not
  // turn the send into an error.
  freeSpace(folder.string(), result.spaceLeft, block);
  result.status = Status::Sent;
  return result;
}

std::u16string formatBytes(uint64_t bytes) {
  if (bytes < 1000) return fromUtf8(std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes"));
  const char* units[] = {"KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / 1000;
  size_t unit = 0;
  while (value >= 1000 && unit + 1 < std::size(units)) {
    value /= 1000;
    ++unit;
  }
  return fromUtf8(formatString(value < 10 ? "%.1f %s" : "%.0f %s", value, units[unit]));
}

DeviceSendMessage deviceSendMessage(const DeviceSendResult& result) {
  using Status = DeviceSendResult::Status;
  DeviceSendMessage message;
  message.isError = result.status != Status::Sent;
  switch (result.status) {
    case Status::Sent:
      message.text = u"Done: " + fromUtf8(std::to_string(result.caches)) +
                     (result.caches == 1 ? u" cache written to " : u" caches written to ") + path16(result.path);
      if (!result.waypointsPath.empty()) {
        message.text +=
            u"\n" + fromUtf8(std::to_string(result.waypoints)) +
            (result.waypoints == 1 ? u" additional waypoint written to " : u" additional waypoints written to ") +
            path16(result.waypointsPath);
      }
      // The first character of leftOutText's result is cut off, as the line break is put in front
      // here.
      if (result.withoutCoordinates > 0) message.text += u"\n" + leftOutText(result.withoutCoordinates).substr(1);
      message.text += u"\nSpace left on the device: " + formatBytes(result.spaceLeft);
      break;
    case Status::BadName:
      message.text = u"\"" + path16(result.failedPath) + u"\" is no file name. Give a name such as kestrava.gpx.";
      break;
    case Status::NoFolder:
      message.text = u"The folder " + path16(result.failedPath) + u" does not exist. Nothing was written.";
      break;
    case Status::NotOurs:
      message.text = path16(result.failedPath) +
                     u" was not written by Kestrava and is left as it is. Choose another name. Nothing was written.";
      break;
    case Status::NoSpace:
      // Names the plain size of the files, while the check also counted whole blocks and one extra
      // block per file. The size shown can therefore be smaller than the free space shown.
      message.text = u"Not enough space on the device: the caches take " + formatBytes(result.bytes) + u", " +
                     formatBytes(result.freeBefore) + u" is free. Nothing was written.";
      break;
    case Status::Failed:
      // The ending follows deviceChanged: once a rename has succeeded the user is told to send
      // again, before that the old files are still as they were.
      message.text =
          u"Failed to write " + path16(result.failedPath) + u": " + fromUtf8(std::strerror(result.errorCode)) +
          (result.deviceChanged ? u". The files on the device may be incomplete: send again before unplugging it."
                                : u". The device's earlier files are unchanged.");
      break;
  }
  return message;
}
