#include "VantrelUnit.h"

#include <cstdint>

#include "app/Now.h"
#include "app/Sleep.h"
#include "app/TApplication.h"
#include "memory/LargeBuffer.h"
#include "text/SysUtils.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* Owner) : TForm(Owner, Publish(this))
{
    Timer1->Enabled = false;
    Timer1->Interval = 1000;
    Timer2->Enabled = false;
    Timer2->Interval = 3000;
    Timer3->Enabled = true;
    Timer3->Interval = 100;
    Function1Busy = false;
    Function2Busy = false;
}

void TForm1::Timer1Timer(TObject* Sender)
{
    ListBox1->Items->Add(FormatDateTime("HH:NN:SS ", Now()) + "Timer1 Entered");
    Function1(Sender);
}

void TForm1::Timer2Timer(TObject* Sender)
{
    ListBox1->Items->Add(FormatDateTime("HH:NN:SS ", Now()) + "Timer2 Entered");
    Function2(Sender);
}

void TForm1::Function1(TObject* Sender)
{
    TTimer* timer = dynamic_cast<TTimer*>(Sender);
    if (timer != nullptr)
        ListBox1->Items->Add(FormatDateTime("HH:NN:SS ", Now()) + timer->Name +
                             " try to use Function1...");
    while (Function1Busy) {
        Application->ProcessMessages();
        if (CheckBox2->Checked)
            Sleep(10);
    }
    Function1Busy = true;
    if (timer != nullptr)
        ListBox1->Items->Add(FormatDateTime("HH:NN:SS ", Now()) + timer->Name +
                             " start using Function1...");
    {
        LargeBuffer buffer(67108864 * sizeof(std::int32_t));
        auto* data = static_cast<std::int32_t*>(buffer.data());
        for (std::int32_t i = 0; i < 67108864; i++) {
            if (CheckBox1->Checked && i % 1048576 == 0)
                Application->ProcessMessages();
            const auto square = static_cast<std::uint32_t>(i) * static_cast<std::uint32_t>(i);
            data[i] = static_cast<std::int32_t>(square) / 123;
        }
    }
    if (timer != nullptr)
        ListBox1->Items->Add(FormatDateTime("HH:NN:SS ", Now()) + timer->Name +
                             " finished Function1...");
    Function1Busy = false;
}

void TForm1::Function2(TObject* Sender)
{
    TTimer* timer = dynamic_cast<TTimer*>(Sender);
    if (timer != nullptr)
        ListBox1->Items->Add(FormatDateTime("HH:NN:SS ", Now()) + timer->Name +
                             " try to use Function2...");
    while (Function2Busy) {
        Application->ProcessMessages();
        if (CheckBox2->Checked)
            Sleep(10);
    }
    Function2Busy = true;
    if (timer != nullptr)
        ListBox1->Items->Add(FormatDateTime("HH:NN:SS ", Now()) + timer->Name +
                             " start using Function2...");
    Function1(Sender);
    Function1(Sender);
    Function1(Sender);
    if (timer != nullptr)
        ListBox1->Items->Add(FormatDateTime("HH:NN:SS ", Now()) + timer->Name +
                             " finished Function2...");
    Function2Busy = false;
}

void TForm1::Button1Click(TObject*)
{
    ListBox1->Items->Add(FormatDateTime("HH:NN:SS ", Now()) + "Test Started ------------ Timer ON");
    Timer1->Enabled = true;
    Timer2->Enabled = true;
    Function1Busy = false;
    Function2Busy = false;
}

void TForm1::Button2Click(TObject*)
{
    Timer1->Enabled = false;
    Timer2->Enabled = false;
    ListBox1->Items->Add(FormatDateTime("HH:NN:SS ", Now()) +
                         "Test Finished ----------- Timer OFF");
}

void TForm1::Timer3Timer(TObject*)
{
    const std::int32_t count = StrToIntDef(Label1->Caption, 0);
    Label1->Caption = IntToStr(static_cast<std::int32_t>(static_cast<std::uint32_t>(count) + 1u));
}

void TForm1::Button3Click(TObject*)
{
    ListBox1->Items->Add(FormatDateTime("HH:NN:SS ", Now()) + "Close()");
    Close();
}

void TForm1::Button4Click(TObject*)
{
    ListBox1->Items->Add(FormatDateTime("HH:NN:SS ", Now()) + "Application->Terminate()");
    Application->Terminate();
}

void TForm1::Button5Click(TObject*)
{
    ListBox1->Items->SaveToFile(FormatDateTime("YYYYMMDD_HHNNSS", Now()) + ".log");
}

Published TForm1::Publish(TForm1* form)
{
    return {"TForm1",
            {
                PublishedField("Timer1", form->Timer1),
                PublishedField("Timer2", form->Timer2),
                PublishedField("Panel1", form->Panel1),
                PublishedField("ListBox1", form->ListBox1),
                PublishedField("Button1", form->Button1),
                PublishedField("Button2", form->Button2),
                PublishedField("CheckBox1", form->CheckBox1),
                PublishedField("Timer3", form->Timer3),
                PublishedField("Label1", form->Label1),
                PublishedField("Button3", form->Button3),
                PublishedField("Button4", form->Button4),
                PublishedField("CheckBox2", form->CheckBox2),
                PublishedField("Button5", form->Button5),
            },
            {
                PublishedMethod("Timer1Timer", form, &TForm1::Timer1Timer),
                PublishedMethod("Timer2Timer", form, &TForm1::Timer2Timer),
                PublishedMethod("Button1Click", form, &TForm1::Button1Click),
                PublishedMethod("Button2Click", form, &TForm1::Button2Click),
                PublishedMethod("Timer3Timer", form, &TForm1::Timer3Timer),
                PublishedMethod("Button3Click", form, &TForm1::Button3Click),
                PublishedMethod("Button4Click", form, &TForm1::Button4Click),
                PublishedMethod("Button5Click", form, &TForm1::Button5Click),
            }};
}
