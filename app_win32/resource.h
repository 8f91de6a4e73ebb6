// Resource and control identifiers of the Windows front end (ctbgen-gui.rc and the C++ views).
#pragma once

// Icons (our own drawings, icons/*.ico).
#define IDI_CTBGEN 1
#define IDI_EXIT 2
#define IDI_CHECKMARK 3
#define IDI_CANCEL 4
#define IDI_HELP 5
#define IDI_GENERATE 6
#define IDI_FOLDER 7

// Frame Main: menu, accelerators and commands.
#define IDR_MAIN 100
#define IDM_GERAR_ARQUIVO_MAGNETICO 101  // ?ARQUIVOGERARARQUIVOMAGNÉTICO
#define IDM_SAIR 102                     // ?SAIR and the toolbar's ?SAIR:2
#define IDC_TOOLBAR 103

// Dialog SelecionarDiretorio.
#define IDD_SELECIONAR_DIRETORIO 200
#define IDC_PANEL2 201
#define IDC_DIRETORIO_PROMPT 202
#define IDC_DIRETORIO 203
#define IDC_PESQUISA_DIRETORIO 204
#define IDC_PANEL1 205
#define IDC_SELECIONA 206
#define IDC_CANCELA 2  // IDCANCEL: Escape and the close box do what "&Cancela" does
#define IDC_AJUDA 207

// Window Gera_Texto_Contabilidade.
#define IDD_GERA_TEXTO_CONTABILIDADE 300
#define IDC_LIST 301
#define IDC_PROMPT1 302
#define IDC_PROGRESS1 303
#define IDC_ARQUIVO 304
#define IDC_PROGRESS2 305
#define IDC_FECHAR 306
#define IDC_HELP_GERA 307  // ?HELP
#define IDC_GERAR 308
#define IDC_CODEPAGE_PROMPT 309
#define IDC_CODEPAGE_NENHUMA 310
#define IDC_CODEPAGE_850 311
#define IDC_CODEPAGE_437 312
#define IDC_CONFERENCIA 313
#define IDC_CODEPAGE_860 314
#define IDC_CODEPAGE_SUGESTAO 315
#define IDC_CODEPAGE_TABELAS 316
