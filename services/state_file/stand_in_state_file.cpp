#include "services/state_file/stand_in_state_file.h"

#include "platform/foundation/files.h"

namespace svc {

StandInStateFile::StandInStateFile(std::filesystem::path file, int version, std::string what, std::string domain,
                                   long code)
    : file_(std::move(file)), version_(version), what_(std::move(what)), domain_(std::move(domain)), code_(code) {}

std::optional<fnd::Error> StandInStateFile::load(const std::function<void(const fnd::Value&)>& read,
                                                 const std::function<void()>& reset) const {
  // A missing file counts as a first run, not an error, and `reset` is not called.
  if (!fnd::files::exists(file_)) return std::nullopt;
  auto bytes = fnd::files::read(file_);
  std::string problem;
  if (!bytes) {
    problem = bytes.error().message;
  } else {
    // Parsed with exceptions off, so bytes that are not JSON are caught by the object and version
    // checks below rather than by a throw.
    const fnd::Value state = fnd::Value::parse(*bytes, nullptr, /*allow_exceptions=*/false);
    auto version = state.is_object() ? state.find("version") : state.end();
    // Only a matching version reaches `read`; a file of another version goes the same way as a
    // corrupt one.
    if (state.is_object() && version != state.end() && *version == version_) {
      try {
        read(state);
        return std::nullopt;
      } catch (const fnd::Value::exception&) {
      }
    }
    // Reached when the checks fail or `read` threw; a failed file read keeps its own message from
    // above.
    problem = "not a " + what_ + " file";
  }
  // Runs before the move, so fields `read` took before throwing are dropped.
  if (reset) reset();
  auto aside = file_;
  aside += ".corrupt";
  const fnd::Status moved = fnd::files::move(file_, aside);
  return fnd::Error{
      domain_, code_,
      what_ + " " + file_.string() + ": " + problem + (moved ? "; moved aside" : "; " + moved.error().message)};
}

fnd::Status StandInStateFile::save(fnd::Value state) const {
  // This overwrites any "version" the caller put in `state`, which is taken by value.
  state["version"] = version_;
  // When the folder cannot be made, nothing is written and that error is returned.
  fnd::Status written = fnd::files::createPrivateDirectory(file_.parent_path());
  if (written)
    written = fnd::files::writePrivately(file_, state.dump(2, ' ', false, fnd::Value::error_handler_t::replace));
  return written;
}

}  // namespace svc
