// The program's entry point, called by the platform's main on the GUI thread.
#pragma once

using HINSTANCE = void*;
using LPSTR = char*;

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
