// Runs a piece of a test as another user, in a forked child, so that what
// other users of a shared machine can do (plant a link, own a backup) and
// what the programs then do for the user saving can be tried on one machine.
// Only root can take another user; the tests that need it skip otherwise.
#pragma once

#include <functional>
#include <vector>

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs `body` in a child process as the user `uid` with the group `uid`
// and the supplementary `groups` (as the test's own user when `uid` is
// it). The child's exit status: what `body` returned (0 to 253), 254 when
// the user could not be taken, -1 when the child did not end normally.
inline int RunAsUser(uid_t uid, const std::function<int()>& body, const std::vector<gid_t>& groups = {}) {
  const pid_t child = fork();
  if (child == 0) {
    if (uid != geteuid() &&
        (setgroups(groups.size(), groups.data()) != 0 || setgid(gid_t(uid)) != 0 || setuid(uid) != 0))
      _exit(254);
    _exit(body());
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// An errno value as a child's exit status: 0 for none, 255 for one that
// does not fit (the save routine's own negative reasons among them).
inline int ExitStatusOf(int error) { return error >= 0 && error < 254 ? error : 255; }
