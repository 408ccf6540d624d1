#pragma once
// Files the app may read but not write, as another user's are: root writes them anyway, so a
// test first takes root's overrides away from the thread the app runs on.
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>

namespace kvtest {

// While it lives, the calling thread reads, writes and changes modes only as the files' owners
// and modes let it, as a user who is not root: CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH and
// CAP_FOWNER leave its effective set, and come back after. Linux keeps capabilities per thread,
// so other threads keep theirs. Without those powers it changes nothing.
class WithoutRootOverrides {
 public:
  WithoutRootOverrides() {
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct dropped[2] = {saved_[0], saved_[1]};
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
      dropped[cap / 32].effective &= ~(1u << (cap % 32));
    dropped_ = ::syscall(SYS_capset, &header_, dropped) == 0;
  }
  ~WithoutRootOverrides() {
    if (dropped_) ::syscall(SYS_capset, &header_, saved_);
  }
  WithoutRootOverrides(const WithoutRootOverrides&) = delete;
  WithoutRootOverrides& operator=(const WithoutRootOverrides&) = delete;

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool dropped_ = false;
};

// Gives `folder` and the files in it to another user (nobody), writable by that user alone and
// `readable` by everyone or by nobody else. False when this process may not give files away (it
// is not root).
inline bool giveToAnotherUser(const std::filesystem::path& folder, bool readable) {
  constexpr uid_t kNobody = 65534;
  if (::chown(folder.c_str(), kNobody, kNobody) != 0 || ::chmod(folder.c_str(), readable ? 0755 : 0700) != 0)
    return false;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (::chown(entry.path().c_str(), kNobody, kNobody) != 0 ||
        ::chmod(entry.path().c_str(), readable ? 0644 : 0600) != 0)
      return false;
  return true;
}

// Gives `folder` and the files in it back to this process's user, owner-only.
inline void takeBack(const std::filesystem::path& folder) {
  (void)!::chown(folder.c_str(), ::geteuid(), ::getegid());
  ::chmod(folder.c_str(), 0700);
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    (void)!::chown(entry.path().c_str(), ::geteuid(), ::getegid());
    ::chmod(entry.path().c_str(), 0600);
  }
}

}  // namespace kvtest
