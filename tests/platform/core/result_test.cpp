// Result<T>: what it adds to a plain value-or-Status: the place put in front of an error, lent
// objects that stay the callee's, move-only values, and a failed result that cannot be read.
#include "platform/core/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace fw {
namespace {

TEST(Result, WithinPutsThePlaceInFrontOfAnErrorOnly) {
  struct Case {
    Status status;
    bool ok;
    const char* message;
  };
  const Case cases[] = {
      {Status::Ok(), true, ""},
      {Status::Error("no file x.json"), false, "input script: no file x.json"},
  };
  for (const Case& c : cases) {
    Status copy = c.status;
    const Status s = std::move(copy).Within("input script");
    EXPECT_EQ(s.ok(), c.ok);
    EXPECT_EQ(s.message(), c.message);
    const Result<int> r = (c.ok ? Result<int>(7) : Result<int>(c.status)).Within("input script");
    EXPECT_EQ(r.ok(), c.ok);
    EXPECT_EQ(r.message(), c.message);
    EXPECT_EQ(r.status().message(), c.message);
    if (r.ok()) {
      EXPECT_EQ(*r, 7);
    }
  }
}

TEST(Result, LendsTheCalleesObjectAndMovesOwnedOnesOut) {
  struct Base {
    virtual ~Base() = default;
    int n = 1;
  };
  struct Derived : Base {};
  Base kept;
  const Result<Base&> lent = kept;
  lent->n = 5;  // a const result of a lent object still reaches the object itself
  EXPECT_EQ(&*lent, &kept);
  EXPECT_EQ(kept.n, 5);

  Result<std::unique_ptr<Base>> owned = std::make_unique<Derived>();
  ASSERT_TRUE(owned.ok());
  const std::unique_ptr<Base> taken = std::move(owned).value();
  ASSERT_NE(taken, nullptr);
  EXPECT_NE(dynamic_cast<Derived*>(taken.get()), nullptr);
}

TEST(ResultDeathTest, AFailedResultCannotBeRead) {
#ifdef NDEBUG
  GTEST_SKIP() << "assertions are off in this build";
#else
  EXPECT_DEATH((void)*Result<int>(Status::Error("why")), "failed Result");
  EXPECT_DEATH((void)Result<int>(Status::Ok()), "needs an error");
#endif
}

}  // namespace
}  // namespace fw
