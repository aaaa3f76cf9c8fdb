// The program's main window for one test's scope, printing to a fake
// device: what a screen prints lands in device->jobs.
#pragma once

#include "core/shell/main_window.h"
#include "platform/print_device_fake.h"

#include <memory>

namespace tavk::test {

struct PrintingMainWindow {
    PrintingMainWindow()
    {
        setMainfrm(&window);
        window.setPrintDevice(device);
    }
    ~PrintingMainWindow() { setMainfrm(before); }
    PrintingMainWindow(const PrintingMainWindow &) = delete;
    PrintingMainWindow &operator=(const PrintingMainWindow &) = delete;

    MainWindow *before = Mainfrm();
    MainWindow window;
    std::shared_ptr<FakePrintDevice> device = std::make_shared<FakePrintDevice>();
};

}  // namespace tavk::test
