object Form1: TForm1
  Left = 205
  Top = 191
  Width = 696
  Height = 480
  Caption = 'Vantrel Problem           a demonstration of re-entered event handlers'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 688
    Height = 67
    Align = alTop
    TabOrder = 0
    object Label1: TLabel
      Left = 14
      Top = 10
      Width = 32
      Height = 13
      Caption = 'Label1'
    end
    object Button1: TButton
      Left = 60
      Top = 37
      Width = 113
      Height = 25
      Caption = 'Timer ON'
      TabOrder = 0
      OnClick = Button1Click
    end
    object Button2: TButton
      Left = 190
      Top = 37
      Width = 113
      Height = 25
      Caption = 'Timer OFF'
      TabOrder = 1
      OnClick = Button2Click
    end
    object CheckBox1: TCheckBox
      Left = 60
      Top = 8
      Width = 259
      Height = 17
      Caption = 'Using Application->ProcessMessage() in for loop'
      TabOrder = 2
    end
    object Button3: TButton
      Left = 332
      Top = 37
      Width = 133
      Height = 25
      Caption = 'Close()'
      TabOrder = 3
      OnClick = Button3Click
    end
    object Button4: TButton
      Left = 482
      Top = 37
      Width = 175
      Height = 25
      Caption = 'Application->Terminate()'
      TabOrder = 4
      OnClick = Button4Click
    end
    object CheckBox2: TCheckBox
      Left = 332
      Top = 8
      Width = 283
      Height = 17
      Caption = 'Using Sleep(10) in while loop'
      TabOrder = 5
    end
    object Button5: TButton
      Left = 582
      Top = 4
      Width = 75
      Height = 25
      Caption = 'SaveLog'
      TabOrder = 6
      OnClick = Button5Click
    end
  end
  object ListBox1: TListBox
    Left = 0
    Top = 67
    Width = 688
    Height = 379
    Align = alClient
    ItemHeight = 13
    TabOrder = 1
  end
  object Timer1: TTimer
    OnTimer = Timer1Timer
    Left = 68
    Top = 82
  end
  object Timer2: TTimer
    OnTimer = Timer2Timer
    Left = 128
    Top = 82
  end
  object Timer3: TTimer
    OnTimer = Timer3Timer
    Left = 184
    Top = 84
  end
end
