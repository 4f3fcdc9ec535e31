// The form description reader: what a good description builds and binds, how each kind of
// value is read or refused, and the error that each kind of bad input raises, naming its line.
#include <string>
#include <vector>

#include "HeadlessFixture.h"
#include "components/TButton.h"
#include "components/TPanel.h"
#include "components/TTimer.h"
#include "form/FormReader.h"
#include "form/FormResources.h"
#include "form/TForm.h"

namespace {

// A small form class published the way TForm1 is.
class TTestForm : public TForm {
public:
    // These fields have no initialiser because the TForm base constructor has already filled them
    // by the time this class's own members are initialised. Adding "= nullptr" here would wipe the
    // bound pointers.
    TPanel* Panel1;
    TButton* Button1;
    TTimer* Timer1;
    // Both handlers record their name and sender in call order, so a test can check which one ran
    // and for which component.
    void Button1Click(TObject* Sender) { calls.push_back({"Button1Click", Sender}); }
    void Timer1Timer(TObject* Sender) { calls.push_back({"Timer1Timer", Sender}); }

    // Publish runs before the TForm base exists, so it may refer to the fields and handlers but
    // must not read a field or call a handler.
    explicit TTestForm(TComponent* Owner) : TForm(Owner, Publish(this)) {}

    // This vector is constructed after the TForm base has finished reading the description, so no
    // handler may run during the read: it would push into a vector that does not exist yet.
    std::vector<std::pair<std::string, TObject*>> calls;

private:
    // Static, because it is called while the object is still unconstructed. It gets the address
    // through the parameter instead of using members of a live form.
    static Published Publish(TTestForm* form)
    {
        // This name has to match the one the fixture registers the description under and the class
        // in the description's first line. The field and handler names below are likewise matched
        // against the text.
        return {"TTestForm",
                {
                    PublishedField("Panel1", form->Panel1),
                    PublishedField("Button1", form->Button1),
                    PublishedField("Timer1", form->Timer1),
                },
                {
                    PublishedMethod("Button1Click", form, &TTestForm::Button1Click),
                    PublishedMethod("Timer1Timer", form, &TTestForm::Timer1Timer),
                }};
    }
};

class FormReader : public HeadlessFixture {
protected:
    // Descriptions are registered outside the fixture, so both names are removed here whichever a
    // test used; otherwise a later test in the same process could find one. A name may already be
    // gone at this point, as in the test without a description.
    ~FormReader() override
    {
        unregisterFormResource("TTestForm");
        unregisterFormResource("TBareForm");
    }

    // Registers the text and then constructs the form, whose base constructor reads it. An error
    // in the description therefore comes out of this call as an exception. The application owns
    // the finished form, so callers do not delete it.
    TTestForm* create(const AnsiString& description)
    {
        // The table of bad descriptions calls this once per row with no unregistering in between,
        // so a new registration has to take the place of the previous one.
        registerFormResource("TTestForm", description.c_str());
        return new TTestForm(&application);
    }
};

// The caption covers each way of writing a character: a doubled quote inside quotes gives one
// apostrophe, #39 gives an apostrophe and #10 a line feed, and adjoining pieces are joined. The
// timer also carries Left and Top, and its "false" is in lower case; both have to be accepted.
const char* const GoodDescription = R"(object TestForm: TTestForm
  Left = 10
  Top = 20
  Width = 308
  Height = 234
  Caption = 'It''s a '#39'test'#39'!'#10'x'
  Font.Style = []
  OldCreateOrder = False

  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 300
    Height = 40
    Align = alTop
    TabOrder = 0
    object Button1: TButton
      Left = -4
      Top = 8
      Width = 75
      Height = 25
      Caption = ''
      TabOrder = 0
      OnClick = Button1Click
    end
  end
  object Timer1: TTimer
    Enabled = false
    Interval = 250
    OnTimer = Timer1Timer
    Left = 68
    Top = 82
  end
end
)";

// Reads one complete description and checks it from three sides: the values set, the component
// tree with its published fields, and the handlers as they are really called through the message
// queue.
TEST_F(FormReader, AGoodDescriptionBuildsTheObjectsSetsTheirValuesAndBindsFieldsAndHandlers)
{
    TTestForm* form = create(GoodDescription);

    EXPECT_EQ(form->Name, "TestForm");
    EXPECT_EQ(form->Caption.get(), "It's a 'test'!\nx");
    EXPECT_EQ(form->Left, 10);
    // The description sets the outer width of 308; the client area is 8 less, 308 - 8 = 300, which
    // is the width given to Panel1.
    EXPECT_EQ(form->ClientWidth(), 300);

    // An assertion that stops the test, because the lines after it index the list. The expected
    // order is that in which the objects open in the text, so nested Button1 comes before Timer1.
    ASSERT_EQ(form->Components().size(), 3u);
    EXPECT_EQ(form->Components()[0], form->Panel1);
    EXPECT_EQ(form->Components()[1], form->Button1);
    EXPECT_EQ(form->Components()[2], form->Timer1);
    EXPECT_EQ(form->Panel1->Name, "Panel1");
    EXPECT_EQ(form->Panel1->Parent(), form);
    EXPECT_EQ(form->Panel1->Align.get(), alTop);
    // Parent follows the nesting in the text, while Owner is the form at every depth. Mixing the
    // two up would still look right for Panel1, which is why the nested button is checked.
    EXPECT_EQ(form->Button1->Parent(), form->Panel1);
    EXPECT_EQ(form->Button1->Owner(), form);
    EXPECT_EQ(form->Button1->Left, -4);
    EXPECT_EQ(form->Button1->Caption.get(), "");
    EXPECT_EQ(form->Timer1->Owner(), form);
    EXPECT_FALSE(form->Timer1->Enabled);
    EXPECT_EQ(form->Timer1->Interval, 250u);

    // The bindings call the form's own handlers with the component as sender.
    application.queue().post({MessageKind::Click, form->Button1});
    // The timer was loaded disabled, so its 250 ms start to count here. Advancing the virtual
    // clock by exactly 250 ms makes it due without any real waiting.
    form->Timer1->Enabled = true;
    backend.virtualClock().advance(250ms);
    application.ProcessMessages();
    using Calls = std::vector<std::pair<std::string, TObject*>>;
    // The click was posted before the timer fell due, so it is expected first. The senders are
    // compared as pointers, which ties each call to the very object the field holds.
    EXPECT_EQ(form->calls, (Calls{{"Button1Click", form->Button1}, {"Timer1Timer", form->Timer1}}));
}

TEST_F(FormReader, EachKindOfBadInputIsAnErrorNamingItsLine)
{
    struct Case {
        const char* name;
        const char* description;
        const char* message;
    };
    // Every description below would be good but for the one line the message names.
    const Case cases[] = {
        {"unknown class", "object TestForm: TTestForm\n  object Panel1: TGauge\n  end\nend\n",
         "line 2: unknown class TGauge"},
        {"unknown property",
         "object TestForm: TTestForm\n  object Panel1: TPanel\n    Colour = clRed\n  end\nend\n",
         "line 3: unknown property Colour of Panel1"},
        {"object without a published field",
         "object TestForm: TTestForm\n  object Button9: TButton\n  end\nend\n",
         "line 2: unknown field Button9"},
        {"field of another class",
         "object TestForm: TTestForm\n  object Panel1: TButton\n  end\nend\n",
         "line 2: field Panel1 cannot hold a TButton"},
        {"unknown handler",
         "object TestForm: TTestForm\n  object Panel1: TPanel\n    object Button1: TButton\n"
         "      OnClick = Button9Click\n    end\n  end\nend\n",
         "line 4: unknown handler Button9Click"},
        {"unknown event",
         "object TestForm: TTestForm\n  object Panel1: TPanel\n    object Button1: TButton\n"
         "      OnTimer = Button1Click\n    end\n  end\nend\n",
         "line 4: unknown event OnTimer of Button1"},
        {"line without '='", "object TestForm: TTestForm\n  Left 10\nend\n",
         "line 2: '=' expected"},
        {"unterminated string", "object TestForm: TTestForm\n  Caption = 'Vantrel\nend\n",
         "line 2: unterminated string"},
        {"number with trailing letters", "object TestForm: TTestForm\n  Left = 12px\nend\n",
         "line 2: unexpected text after the value"},
        {"sign without digits", "object TestForm: TTestForm\n  Left = -\nend\n",
         "line 2: malformed number"},
        {"number beyond an int", "object TestForm: TTestForm\n  Left = 2147483648\nend\n",
         "line 2: integer expected"},
        {"value of the wrong kind", "object TestForm: TTestForm\n  Caption = Vantrel\nend\n",
         "line 2: string expected"},
        {"'end' missing", "object TestForm: TTestForm\n  object Panel1: TPanel\n  end\n\n",
         "line 4: 'end' expected"},
        {"text after the last 'end'",
         "object TestForm: TTestForm\n  object Panel1: TPanel\n    object Button1: TButton\n"
         "    end\n  end\n  object Timer1: TTimer\n  end\nend\nobject Other: TTestForm\n",
         "line 9: text after the form's last 'end'"},
        {"description of another class", "\nobject Form1: TForm1\nend\n",
         "line 2: the description is of class TForm1, not TTestForm"},
        {"two objects of one name",
         "object TestForm: TTestForm\n  object Panel1: TPanel\n  end\n"
         "  object Panel1: TPanel\n  end\nend\n",
         "line 4: a component named Panel1 already exists"},
        {"a published field left without its object",
         "object TestForm: TTestForm\n  object Panel1: TPanel\n    object Button1: TButton\n"
         "    end\n  end\nend\n",
         "line 6: no object for field Timer1"},
        {"empty description", "", "line 1: 'object' expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            create(c.description);
            // Records the failure without leaving the loop, so the remaining rows still run. An
            // accepted form would also stay in the application and fail the check for leftovers
            // below.
            ADD_FAILURE() << "the description was accepted";
        } catch (const EReadError& error) {
            EXPECT_EQ(error.Message, std::string("Error reading TTestForm, ") + c.message);
        }
        // The failed form and whatever it had created are gone.
        EXPECT_TRUE(application.Components().empty());
        // In the row with text after the last 'end', Timer1 has been created before the error is
        // found. A timer that outlived its form could leave a deadline here and fire into freed
        // memory.
        EXPECT_EQ(application.queue().nextDeadline(), std::nullopt);
    }
}

// Each row puts one line into an otherwise empty form. Accepted lines are judged by the resulting
// property and refused ones by the message, so both outcomes share a table.
TEST_F(FormReader, EachKindOfValueIsReadOrRefused)
{
    // A bare form whose description holds the one line under test; what a line is read into
    // shows how its value was taken.
    const Published bare{"TBareForm", {}, {}};
    // The TForm constructor needs a description to succeed, so an empty one is registered. The
    // line under test is read afterwards by a separate call.
    registerFormResource("TBareForm", "object BareForm: TBareForm\nend\n");
    using Reading = AnsiString (*)(const TForm&);
    // Lambdas without captures convert to plain function pointers, which lets a null pointer in
    // the table mean "refused". Numbers are turned into text so that all rows compare the same
    // way.
    const Reading left = [](const TForm& form) { return std::to_string(form.Left); };
    const Reading caption = [](const TForm& form) { return form.Caption.get(); };
    const Reading color = [](const TForm& form) { return form.Color; };
    // For rows where being accepted is the whole result and no property is compared; the expected
    // text is then empty.
    const Reading nothing = [](const TForm&) { return AnsiString(); };

    struct Case {
        const char* name;
        const char* line;
        Reading read;         // null: the line is refused
        const char* expected; // what `read` gives, or the error on the line
    };
    // Two limits are easy to confuse. -2147483649 is a proper number that does not fit an int, so
    // "integer expected"; twenty nines are too long to be a number at all, so "malformed number".
    // Character codes have at most three digits: #0065 is refused although its value, 65, is in
    // range.
    const Case cases[] = {
        {"lowest integer", "Left = -2147483648", left, "-2147483648"},
        {"highest integer", "Left = 2147483647", left, "2147483647"},
        {"leading zeros are decimal", "Left = 010", left, "10"},
        {"integer below an int", "Left = -2147483649", nullptr, "integer expected"},
        {"integer too long for any number", "Left = 99999999999999999999", nullptr,
         "malformed number"},

        {"character codes alone and around a quoted piece", "Caption = #86'antrel'#33", caption,
         "Vantrel!"},
        {"highest character code", "Caption = #255", caption, "\xFF"},
        {"character code above a byte", "Caption = #256", nullptr, "malformed character code"},
        {"character code of four digits", "Caption = #0065", nullptr, "malformed character code"},
        {"'#' without digits", "Caption = 'a'#", nullptr, "malformed character code"},
        {"pieces apart", "Caption = 'a' 'b'", nullptr, "unexpected text after the value"},
        {"string for an integer", "Left = '10'", nullptr, "integer expected"},

        {"identifier with digits", "Color = cl3DLight", color, "cl3DLight"},
        {"False in capitals", "OldCreateOrder = FALSE", nothing, ""},
        {"False in mixed case", "OldCreateOrder = fAlSe", nothing, ""},
        // Refused because it is read as True, which the form does not support.
        {"True in capitals", "OldCreateOrder = TRUE", nullptr,
         "OldCreateOrder True is not supported"},
        {"True in mixed case", "OldCreateOrder = tRuE", nullptr,
         "OldCreateOrder True is not supported"},
        {"other identifier for a boolean", "OldCreateOrder = Yes", nullptr,
         "True or False expected"},
        {"integer for a boolean", "OldCreateOrder = 0", nullptr, "True or False expected"},
        {"integer for an identifier", "Color = 5", nullptr, "identifier expected"},
        {"identifier followed by a sign", "Color = clRed!", nullptr,
         "unexpected text after the value"},
        {"no value", "Left =", nullptr, "value expected"},
        {"a sign for a value", "Left = @", nullptr, "value expected"},

        {"empty set with blanks", "Font.Style = [ ]", nothing, ""},
        // Refused by the form, after the reader took it as a set of one.
        {"set of one", "Font.Style = [fsBold]", nullptr, "only an empty font style is supported"},
        {"unterminated set", "Font.Style = [fsBold", nullptr, "unterminated set"},
        {"set with an empty item", "Font.Style = [fsBold,]", nullptr, "malformed set"},
        {"set item of two words", "Font.Style = [fs Bold]", nullptr, "malformed set"},
        {"set of a number", "Font.Style = [1]", nullptr, "malformed set"},
        {"text after a set", "Font.Style = []]", nullptr, "unexpected text after the value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* form = new TForm(&application, bare);
        try {
            readFormText(*form, bare,
                         std::string("object BareForm: TBareForm\n  ") + c.line + "\nend\n");
            if (c.read == nullptr)
                ADD_FAILURE() << "the line was accepted";
            else
                EXPECT_EQ(c.read(*form), c.expected);
        } catch (const EReadError& error) {
            if (c.read != nullptr)
                ADD_FAILURE() << "refused: " << error.Message;
            else
                EXPECT_EQ(error.Message,
                          std::string("Error reading TBareForm, line 2: ") + c.expected);
        }
        // Placed after the try block so that it runs for accepted and refused lines alike; each
        // row then starts with a fresh form and no values from the row before.
        delete form;
    }
}

TEST_F(FormReader, AFormWithoutADescriptionCannotBeCreated)
{
    // Makes the test independent of what ran earlier in the process: the name is absent whether or
    // not it had been registered.
    unregisterFormResource("TTestForm");
    try {
        // The constructor throws, so no pointer is lost here: the language frees the memory of an
        // object whose construction fails. The check at the end shows that the application no
        // longer lists the half-built form either.
        new TTestForm(&application);
        ADD_FAILURE() << "created without a description";
    } catch (const EResNotFound& error) {
        EXPECT_EQ(error.Message, "Resource TTestForm not found");
    }
    EXPECT_TRUE(application.Components().empty());
}

} // namespace
