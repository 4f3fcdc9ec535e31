// Start-up and shutdown of the whole program on the headless backend.
#include "HeadlessFixture.h"
#include "app/WinMain.h"
#include "form/FormResources.h"
#include "program/VantrelUnit.h"

namespace {

class ProgramEntry : public HeadlessFixture {
protected:
    int runWinMain() { return WinMain(nullptr, nullptr, nullptr, 0); }
};

TEST_F(ProgramEntry, TheCloseBoxEndsTheProgramWithExitCodeZero)
{
    backend.at(500ms, [] { Application->queue().post({MessageKind::Close, Form1}); });
    EXPECT_EQ(runWinMain(), 0);
    EXPECT_EQ(now(), 500ms);
    ASSERT_NE(Form1, nullptr);
    EXPECT_EQ(Application->MainForm, Form1);
    EXPECT_TRUE(Form1->Visible); // closing the main form does not hide it
    EXPECT_EQ(Form1->ListBox1->Items->Count(), 0);
    EXPECT_TRUE(backend.errorBoxes.empty());
}

TEST_F(ProgramEntry, AFailingFormConstructionIsReportedOnceAndEndsWithExitCodeOne)
{
    struct Case {
        const char* name;
        const char* description; // null: no resource at all
        const char* reported;
    };
    const Case cases[] = {
        {"missing description", nullptr, "Resource TForm1 not found"},
        {"unknown class", "object Form1: TForm1\n  object Gauge1: TGauge\n  end\nend\n",
         "Error reading TForm1, line 2: unknown class TGauge"},
    };
    const AnsiString original = *findFormResource("TForm1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.errorBoxes.clear();
        if (c.description == nullptr)
            unregisterFormResource("TForm1");
        else
            registerFormResource("TForm1", c.description);

        EXPECT_EQ(runWinMain(), 1);

        EXPECT_EQ(Form1, nullptr);
        EXPECT_EQ(Application->MainForm, nullptr); // never created, never shown
        EXPECT_EQ(backend.errorBoxes,
                  (std::vector<HeadlessBackend::ErrorBox>{{"Vantrel Problem", c.reported}}));
    }
    registerFormResource("TForm1", original.c_str());
}

} // namespace
