#include "datafiles/file_watch.h"

#include <utility>

namespace datafiles {

FileWatch::FileWatch(base::PathString path, uint64_t maxBytes, std::optional<std::string> known)
    : path_(std::move(path)), maxBytes_(maxBytes) {
  if (known) {
    known_ = Content{false, std::move(*known)};
    quietLooks_ = kContentLooks;  // the first look compares the bytes at once
  }
  stamp_ = fs::StampOf(path_);
}

FileChange FileWatch::Report(FileChange::Kind kind, const Content& content) const {
  FileChange change;
  change.kind = kind;
  change.tooLarge = content.tooLarge;
  change.bytes = content.bytes;
  return change;
}

FileChange FileWatch::Look() {
  FileChange change;
  const auto gone = [&] {
    stamp_.reset();
    identity_.reset();
    pending_.reset();
    heldLooks_ = 0;
    readAgain_ = false;
    change.kind = FileChange::Kind::Missing;
    return change;
  };
  // The size and time at every look (no handle at all); which file it is only when the bytes
  // are read as well.
  const std::optional<fs::FileStamp> stamp = fs::StampOf(path_);
  if (!stamp) return gone();
  bool moved = stamp != stamp_;
  stamp_ = stamp;
  // Something is known to have changed (the caller must hear of it), or the slow look at
  // the bytes is due.
  bool changed = moved || pending_ || readAgain_;
  if (!changed && ++quietLooks_ < kContentLooks) return change;
  quietLooks_ = 0;
  const std::optional<FileLook> look = LookAtFile(path_);
  if (!look) return gone();
  // Another file under the name since the last read (none yet: this one is taken as it is).
  if (identity_ && *identity_ != look->identity) moved = changed = true;
  identity_ = look->identity;

  SharedRead read = ReadWholeFileShared(path_, maxBytes_);
  if (read.status == SharedRead::Status::Missing) return gone();
  if (read.status == SharedRead::Status::Failed) {
    // A slow look that fails says nothing: the next one tries again.
    readAgain_ = changed;
    if (changed) change.kind = FileChange::Kind::Unreadable;
    return change;
  }
  readAgain_ = false;
  Content content{read.status == SharedRead::Status::TooLarge, std::move(read.bytes)};
  if (!known_ && !changed) {
    known_ = std::move(content);
    return change;
  }
  if (known_ && content == *known_) {
    pending_.reset();
    heldLooks_ = 0;
    return change;
  }
  // Held still: the same file, size and time as at the last look, and the same bytes read
  // then; and no other open may still be writing (unless that has lasted kHeldLooks looks).
  if (!moved && pending_ && *pending_ == content) {
    if (!HeldForWriting(path_) || ++heldLooks_ >= kHeldLooks) {
      known_ = content;
      pending_.reset();
      heldLooks_ = 0;
      return Report(FileChange::Kind::Settled, content);
    }
    return Report(FileChange::Kind::Changing, content);
  }
  heldLooks_ = 0;
  pending_ = content;
  return Report(FileChange::Kind::Changing, content);
}

}  // namespace datafiles
