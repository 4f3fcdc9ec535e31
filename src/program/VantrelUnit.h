// The demonstration window: two guarded work routines driven by two timers, a heartbeat
// counter, two ways to end the program, and an event log that can be saved.
#pragma once

#include "components/TButton.h"
#include "components/TCheckBox.h"
#include "components/TLabel.h"
#include "components/TListBox.h"
#include "components/TPanel.h"
#include "components/TTimer.h"
#include "form/Published.h"
#include "form/TForm.h"

class TForm1 : public TForm {
public: // published: bound by name to the form description
    // Filled in by the form description before the constructor body runs, so they carry no
    // initializer of their own.
    TTimer* Timer1;
    TTimer* Timer2;
    TPanel* Panel1;
    TListBox* ListBox1;
    TButton* Button1;
    TButton* Button2;
    TCheckBox* CheckBox1;
    TTimer* Timer3;
    TLabel* Label1;
    TButton* Button3;
    TButton* Button4;
    TCheckBox* CheckBox2;
    TButton* Button5;
    void Timer1Timer(TObject* Sender);
    void Timer2Timer(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Timer3Timer(TObject* Sender);
    void Button3Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    void Button5Click(TObject* Sender);

private:
    bool Function1Busy;
    bool Function2Busy;
    void Function1(TObject* Sender);
    void Function2(TObject* Sender);
    static Published Publish(TForm1* form);

public:
    explicit TForm1(TComponent* Owner);
};

extern TForm1* Form1;
