#include "datafiles/memory_file.h"

#include <utility>
#include <vector>

#include "datafiles/cg_flags.h"
#include "datafiles/messages.h"

namespace datafiles {

std::optional<OpenedMemoryFile> OpenMemoryFile(const base::PathString& path) {
  std::optional<GameFile> file = GameFile::OpenExisting(path);
  if (!file) return std::nullopt;
  const std::optional<uint64_t> size = file->Size();
  if (!size) return std::nullopt;  // the file closes here
  return OpenedMemoryFile{std::move(*file), *size};
}

CgRewriteResult RewriteOpenedMemoryFile(OpenedMemoryFile opened, uint8_t flag,
                                        const std::function<bool()>& beforeWrite) {
  GameFile file = std::move(opened.file);
  if (opened.size < kMinMemoryFileSize || opened.size > kMaxMemoryFileSize) {
    file.Close();
    return CgRewriteResult::notMemoryFile;
  }

  std::vector<uint8_t> image(static_cast<size_t>(opened.size));
  const std::optional<size_t> read = file.ReadFromStart(image.data(), image.size());
  if (!read || *read != image.size()) {
    file.Close();
    return CgRewriteResult::readFailed;
  }

  if (beforeWrite && !beforeWrite()) {
    file.Close();
    return CgRewriteResult::declined;
  }
  // The size check above keeps every flag byte inside the image.
  ApplyCgFlags(image, flag);
  const bool written = file.WriteFromStart(image.data(), *read);
  file.Close();
  return written ? CgRewriteResult::rewritten : CgRewriteResult::writeFailed;
}

PlannedCgRewrite PlanCgRewrite(OpenedMemoryFile opened, uint8_t flag) {
  PlannedCgRewrite plan;
  GameFile file = std::move(opened.file);
  if (opened.size < kMinMemoryFileSize || opened.size > kMaxMemoryFileSize) {
    plan.result = CgRewriteResult::notMemoryFile;
    return plan;
  }
  std::optional<std::string> bytes = file.ReadAll(kMaxMemoryFileSize);
  file.Close();
  if (!bytes || bytes->size() != opened.size) return plan;  // readFailed
  std::vector<uint8_t> image(bytes->begin(), bytes->end());
  ApplyCgFlags(image, flag);
  plan.before = std::move(*bytes);
  plan.after.assign(image.begin(), image.end());
  plan.result = CgRewriteResult::rewritten;
  return plan;
}

const std::string& MessageFor(CgRewriteResult result) {
  switch (result) {
    case CgRewriteResult::rewritten:
      return messages::Rewritten();
    case CgRewriteResult::notMemoryFile:
      return messages::NotMemoryFile();
    case CgRewriteResult::readFailed:
      return messages::CannotReadFile();
    case CgRewriteResult::writeFailed:
    case CgRewriteResult::declined:  // the one who declined says why
      break;
  }
  return messages::CannotWriteFile();
}

}  // namespace datafiles
