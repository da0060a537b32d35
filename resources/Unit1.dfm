object Form1: TForm1
  Left = 283
  Top = 577
  Width = 384
  Height = 161
  BorderIcons = [biSystemMenu, biMinimize, biMaximize]
  BorderStyle = bsSizeable
  Caption = 'ポルカリ'
  Color = clWhite
  Font.Color = clWindowText
  Font.Height = -13
  Font.Name = 'System'
  Font.Style = []
  FormStyle = fsStayOnTop
  Icon.Resource = 'porukari.ico'
  PixelsPerInch = 96
  Position = poScreenCenter
  PopupMenu = PopupMenu1
  TextHeight = 18
  OnCreate = FormCreate
  object Image1: TImage
    Left = 4
    Top = 4
    Width = 124
    Height = 124
    AutoSize = True
    Picture.Resource = 'start.bmp'
  end
  object Label1: TLabel
    Left = 144
    Top = 12
    Width = 15
    Height = 48
    Font.Color = clBlack
    Font.Height = -48
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Style = []
  end
  object Label2: TLabel
    Left = 136
    Top = 64
    Width = 22
    Height = 64
    Font.Color = clBlack
    Font.Height = -64
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Style = [fsBold]
  end
  object Timer1: TTimer
    Enabled = True
    Interval = 1000
    OnTimer = Timer1Timer
  end
  object PopupMenu1: TPopupMenu
    object K1: TMenuItem
      Caption = '元気！！'
      OnClick = K1Click
    end
    object K2: TMenuItem
      Caption = '困った･･･'
      OnClick = K2Click
    end
    object K3: TMenuItem
      Caption = 'あうっ！'
      OnClick = K3Click
    end
    object K4: TMenuItem
      Caption = 'むかっ！'
      OnClick = K4Click
    end
    object K5: TMenuItem
      Caption = 'ぐぅ･･･'
      OnClick = K5Click
    end
    object K6: TMenuItem
      Caption = 'ルン♪'
      OnClick = K6Click
    end
  end
end
