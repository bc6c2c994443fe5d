#pragma once
// Every window of the program, in one list. The main window opens its screens only through this list (its
// form<T>() refuses at compile time a screen that is not listed), and the form-fit test walks it, so a new
// screen is checked as soon as it can be opened. Windows opened by another screen (the CSI selection of the
// result window) and the start-up windows are listed too.

#include <type_traits>

namespace amendara {

class frmSplash;
class frmRMain;
class frmDeductor;
class frmChallanDetails;
class frmChallanDetailsFVU3;
class frmImport;
class frmTransFVU3;
class frmTrans;
class frmPan;
class frmSalary;
class frmSalary1314;
class frmSalary1819;
class frmImportSalaryDetails;
class frmCreateFile;
class frmCreateFileFVU3;
class frmCSIFile;
class frmWelcome;
class frmReadChallan;

template<typename... Forms> struct FormList
{
    template<typename T> static constexpr bool contains = (std::is_same_v<T, Forms> || ...);
    // Calls `f.template operator()<Form>()` for each form, in the order listed.
    template<typename F> static void forEach(F &&f) { (f.template operator()<Forms>(), ...); }
};

using ProgramForms
    = FormList<frmSplash, frmRMain, frmDeductor, frmChallanDetails, frmChallanDetailsFVU3, frmImport, frmTransFVU3,
               frmTrans, frmPan, frmSalary, frmSalary1314, frmSalary1819, frmImportSalaryDetails, frmCreateFile,
               frmCreateFileFVU3, frmCSIFile, frmWelcome, frmReadChallan>;

} // namespace amendara
