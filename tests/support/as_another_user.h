#pragma once
// Root may write into any folder. For as long as an AsAnotherUser lives, a test run by root acts
// as a user and group without rights to the test's folders, who gets "Permission denied" there;
// run by anybody else it changes nothing.
#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace testsupport {

class AsAnotherUser {
 public:
  explicit AsAnotherUser(bool wanted = true) : switched_(wanted && ::geteuid() == 0) {
    if (!switched_) return;
    groups_.resize(static_cast<size_t>(std::max(0, ::getgroups(0, nullptr))));
    groups_.resize(
        static_cast<size_t>(std::max(0, ::getgroups(static_cast<int>(groups_.size()), groups_.data()))));
    EXPECT_EQ(::setgroups(0, nullptr), 0);
    EXPECT_EQ(::setegid(kNobody), 0);
    EXPECT_EQ(::seteuid(kNobody), 0) << "cannot act as another user";
  }
  ~AsAnotherUser() {
    if (!switched_) return;
    EXPECT_EQ(::seteuid(0), 0);
    EXPECT_EQ(::setegid(0), 0);
    EXPECT_EQ(::setgroups(groups_.size(), groups_.data()), 0);
  }
  AsAnotherUser(const AsAnotherUser&) = delete;
  AsAnotherUser& operator=(const AsAnotherUser&) = delete;

  static constexpr uid_t kNobody = 65534;

 private:
  bool switched_;
  std::vector<gid_t> groups_;
};

}  // namespace testsupport
