#pragma once
#include "app/PageWindows.h"
#include "text/LocaleSettings.h"

// Creates the six page windows as the program does, and destroys them.
class PageWindowsFixture
{
public:
    PageWindowsFixture()
    {
        LocaleSettings::apply();
        PageWindows::instance().createAll();
    }
    ~PageWindowsFixture() { PageWindows::instance().destroyAll(); }
    PageWindows &windows() { return PageWindows::instance(); }
};
