// Module objects constructed inside the tests (this program has no static
// module), the registries and shut-down.
#include "base/StartUp.h"

#include "base/AutoInit.h"
#include "base/Exception.h"
#include "base/FileString.h"
#include "base/Singleton.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace {

// Shared log in call order. It outlives a single test, so a test that compares it must clear it
// first.
std::vector<std::string> gEvents;

class PlainModule : public vbs::Module {
public:
    PlainModule(const char* code, const char* name) : vbs::Module(code, name) {}
};

// Records its calls, its deletion included, in gEvents. The test hands the objects to Register as
// raw pointers and never deletes them; the "delete" entries show that the library does.
class EventAutoInit : public vbs::AutoInitBase {
public:
    explicit EventAutoInit(std::string name) : mName(std::move(name)) {}
    ~EventAutoInit() override { gEvents.push_back("delete " + mName); }
    void Init() override { gEvents.push_back("init " + mName); }
    void Exit() override { gEvents.push_back("exit " + mName); }

private:
    std::string mName;
};

struct EventObject {
    explicit EventObject(std::string name) : mName(std::move(name)) {}
    ~EventObject() { gEvents.push_back("singleton " + mName); }
    std::string mName;
};

// Slots for GetSharedObject. A null slot makes it run the factory, and ShutDown must set both back
// to null so that no stale pointer is left.
EventObject* gpA = nullptr;
EventObject* gpB = nullptr;

// Needs a program with no module alive at the start. While two modules live, GetInstance stays
// with the older one, but GetCurrent and the message prefix follow the newer one.
TEST(StartUp, FirstIsTheInstanceLastSetsThePrefix)
{
    EXPECT_EQ(vbs::StartUp::GetInstance(), nullptr);
    auto first = std::make_unique<PlainModule>("VX", "PlimoPdf");
    EXPECT_EQ(vbs::StartUp::GetInstance(), first.get());
    EXPECT_EQ(vbs::Module::GetCurrent(), first.get());
    EXPECT_STREQ(vbs::Exception::GetMessagePrefix(), "VX");
    {
        PlainModule second("ZZ", "Other");
        EXPECT_EQ(vbs::StartUp::GetInstance(), first.get());
        EXPECT_EQ(vbs::Module::GetCurrent(), &second);
        EXPECT_STREQ(vbs::Exception::GetMessagePrefix(), "ZZ");
    }
    EXPECT_EQ(vbs::StartUp::GetInstance(), first.get());
    EXPECT_EQ(first->GetName(), "PlimoPdf");
    EXPECT_EQ(first->GetModuleFile(), "vbs");
    first.reset();
    EXPECT_EQ(vbs::StartUp::GetInstance(), nullptr);
    EXPECT_EQ(vbs::Module::GetCurrent(), nullptr);
}

struct LineCase {
    std::int64_t code;
    const char* p1;
    const char* location;
    const char* line;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LineCase.
void PrintTo(const LineCase& c, std::ostream* os) { *os << "code " << c.code; }

class ModuleMessages : public ::testing::TestWithParam<LineCase> {};

TEST_P(ModuleMessages, BeginWithTheModuleName)
{
    // Must be constructed before the exception, whose line begins with the name of the living
    // module.
    PlainModule module("VX", "PlimoPdf");
    const LineCase& c = GetParam();
    EXPECT_STREQ(vbs::Exception(c.code, c.p1, "", "", c.location).what(), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModuleMessages,
    ::testing::Values(LineCase{1147, "", "task x", "PlimoPdf, task x: fatal error VX1147 - item not found."},
                      LineCase{2020, "abc", "", "PlimoPdf: error VX2020 - decimal number expected: abc."},
                      LineCase{1000, "Invalid profiling mode!", "", "PlimoPdf: fatal error - Invalid profiling mode!."},
                      LineCase{5000, "p", "", "PlimoPdf: warning VX5000 - Undocumented/internal (5000, p)."}),
    [](const auto& info) {
        return "Code" + std::to_string(info.param.code);
    });

TEST(StartUp, ShutDownExitsAutoInitsThenDeletesSingletons)
{
    gEvents.clear();
    // No module lives here, so the prefix is set by hand; the last check then doesn't depend on
    // which tests ran before.
    vbs::Exception::SetMessagePrefix("ZZ");
    vbs::AutoInitBase::Register(new EventAutoInit("one"));
    vbs::AutoInitBase::Register(new EventAutoInit("two"));
    EXPECT_TRUE(vbs::StartUp::RunAutoInits());
    EventObject& a = vbs::GetSharedObject(gpA, [] { return new EventObject("a"); });
    vbs::GetSharedObject(gpB, [] { return new EventObject("b"); });
    // The slot is already filled, so this factory must not run and the same object comes back.
    EXPECT_EQ(&a, &vbs::GetSharedObject(gpA, [] { return new EventObject("never"); }));
    // Copied into a std::string because ShutDown deletes the shared original, and a reference to
    // it would dangle.
    const std::string empty = vbs::StringBase<char>::GetEmptyString();

    vbs::StartUp::ShutDown();
    // Both registries unwind backwards. Each auto-init object is deleted right after its own Exit,
    // before the next one's Exit, and the singletons go only after the last of them.
    const std::vector<std::string> expected{"init one", "init two", "exit two", "delete two", "exit one",
                                            "delete one", "singleton b", "singleton a"};
    EXPECT_EQ(gEvents, expected);
    EXPECT_EQ(gpA, nullptr);
    EXPECT_EQ(gpB, nullptr);
    EXPECT_EQ(vbs::Singleton::Count(), 0u);
    EXPECT_EQ(vbs::AutoInitBase::Count(), 0u);
    // A shared object asked for after shut-down is a new one.
    EXPECT_EQ(vbs::StringBase<char>::GetEmptyString(), empty);
    EXPECT_EQ(vbs::Singleton::Count(), 1u);
    // Messages still build after shut-down.
    EXPECT_STREQ(vbs::Exception(1147).what(), "StartUpTest: fatal error ZZ1147 - item not found.");
}

TEST(AutoInit, InitCreatesOnceExitDeletes)
{
    vbs::AutoInit<std::string> prepared;
    EXPECT_EQ(prepared.Get(), nullptr);
    prepared.Init();
    std::string* object = prepared.Get();
    ASSERT_NE(object, nullptr);
    // A second Init must keep the object, or pointers already handed out by Get would go stale.
    prepared.Init();
    EXPECT_EQ(prepared.Get(), object);
    prepared.Exit();
    EXPECT_EQ(prepared.Get(), nullptr);
}

}  // namespace
