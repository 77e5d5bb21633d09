/*
 * Holds the English wording of messages, labels and report texts as index and text pairs, and
 * hands them out as one read-only view. Build_Builtin_Strings walks that view after the listed
 * texts and before it writes the device labels at 610 to 673, setting each text at its own index.
 * Language files are then laid over the result by the same index, so changing a number here
 * detaches the text from its translations. Position in the table carries no meaning: 3158 is
 * followed by 3160, and an index skipped like that simply gets no text from here.
 */
#include <vector>

#include "core/i18n/builtin_texts.h"

namespace qm {
namespace {

// Texts past the shared table, in blocks by subject; each block keeps to its own
// indices so that a new text never takes the place of another. Italiano.lng and
// Deutsch.lng carry the same blocks in the same order.
const std::vector<BuiltinText> kAddedTexts = {
    // 2800-2849: reading of cells and the Set Communication checks
    {2800, "Error Serial!! No Serial Line is selected: select RS232 or RS485"},
    {2801, "Error Serial!! No Baud Rate is selected: select one of the rates"},
    {2802, "Error Serial!! No Parity is selected: select NONE, ODD or EVEN"},


    // 2850-2949: the project check and row editing
    {2850, "Functions - Error Row %d!! Function is empty but rows after it are filled: those rows would be neither saved nor compiled"},
    {2851, "Set Access - Error Row %d!! Dev/Sen is empty but rows after it are filled: those rows would be neither saved nor compiled"},
    {2852, "Functions - Warning Row %d!! The Next Function chain loops through the rows"},
    {2853, "Functions - Warning Row %d!! No rule and no Next Function reaches this function"},
    {2854, "Set Access - Warning Row %d!! Same Dev/Sen, Type, channel, instance and command as row %d: the converter fires both"},
    {2855, "Set Access - Warning Row %d!! Function %d waits for a push-button event, which this Type cannot send"},
    {2856, "Set Access - Warning Row %d!! Function %d waits for an occupancy event, which this Type cannot send"},
    {2857, "Set Access - Warning Row %d!! The device on channel %d is not enabled in the device table"},
    {2858, "Warning Ethernet!! The SUBNET Mask is not contiguous"},
    {2859, "Warning Ethernet!! The GATEWAY IP is outside the subnet of the IP Address"},
    {2860, "Warning Ethernet!! The IP Address is the network address of its subnet"},
    {2861, "Warning Ethernet!! The IP Address is the broadcast address of its subnet"},
    {2862, "Error!! The file is not well-formed XML:"},
    {2863, "Error!! The file cannot be read:"},
    {2864, "Problems of the project"},
    {2865, "The project has errors: what the bank files would hold is not what the windows accept. Compile and update all the same?"},
    {2866, "The project has warnings. Compile and update all the same?"},
    {2867, "File"},
    {2868, "Row"},
    {2869, "Problem"},
    {2870, "Error"},
    {2871, "Warning"},
    {2872, "Error!!! The last row holds data: delete it or move it before inserting a row"},
    {2873, "Function %d is referred to by:"},
    {2874, "Delete the function and clear these references?"},
    {2875, "Set Access row %d"},
    {2876, "Functions row %d"},
    {2877, "Functions - Error Row %d!! Function names none of the list's functions: the bank files would hold another value than the window shows"},
    {2878, "Functions - Error Row %d!! Condition names none of the list's conditions: the bank files would hold another value than the window shows"},
    {2879, "Functions - Error Row %d!! Channel names none of the list's channels: the bank files would hold another value than the window shows"},
    {2880, "Functions - Error Row %d!! Brightness is not a whole number: the bank files would hold another value than the window shows"},
    {2881, "Set Access - Error Row %d!! Num Bytes is neither 1 nor 2: the bank files would hold another value than the window shows"},

    // 2950-2999: the device update dialog
    {2950, "Checking the device: attempt %d"},
    {2951, "The updater is running: %d s"},
    {2952, "Update done: the updater ended without errors"},
    {2953, "Update failed: the update description is missing or wrong"},
    {2954, "Update failed: the device did not answer"},
    {2955, "Update failed: the device refused a request"},
    {2956, "Update failed: the data read back differs from what was written"},
    {2957, "Update failed: a file of the update cannot be read"},
    {2958, "Update failed: no UDP socket could be opened"},
    {2959, "The updater ended with code %d"},
    {2960, "The updater was stopped before it ended"},
    {2961, "The updater is still running after %d s; it goes on by itself"},
    {2962, "The updater could not be started"},
    {2963, "Discard the changes made in this window?"},

    // 3000-3049: update path and project file safety
    {3000, "The update was refused before anything was sent to the device:"},


    // 3050-3149: table editing, search and CSV
    {3050, "Line %d, column %d: a quoted field is not closed"},
    {3051, "Line %d, column %d: text after the closing quote"},
    {3052, "Line %d: more fields than the table's %d columns"},
    {3053, "Line %d: the table has only %d rows"},
    {3054, "Line %d, column %d: the column cannot take this text"},
    {3055, "Undo"},
    {3056, "Redo"},
    {3057, "Export..."},
    {3058, "Import..."},
    {3059, "Rows read: %d"},
    {3060, "Replace the table's contents with the rows read?"},
    {3061, "The file cannot be imported:"},
    {3062, "Cells refused (they stay empty):"},
    {3063, "These cells were left unchanged:"},
    {3064, "Row %d"},
    {3065, "The block does not fit: it runs past the table's last row or column."},
    {3066, "Fill Down"},
    {3067, "Fill Series"},
    {3068, "Search"},
    {3069, "All rows"},
    {3070, "Rules of device/sensor channel"},
    {3071, "Rules calling function"},
    {3072, "Functions nothing reaches"},
    {3073, "Copy"},
    {3074, "Paste"},
    {3075, "CSV files (*.csv)"},
    {3076, "Shown: %d of %d rows"},
    {3077, "... and %d more cells"},

    // 3150-3249: report, comparison and update history
    {3150, "The update history could not be written:"},
    {3151, "Last update of this project:"},
    {3152, "No update of this project has been recorded"},
    {3153, "Commissioning Report"},
    {3154, "Saves the commissioning report of the active project as HTML or PDF"},
    {3155, "HTML document (*.html)"},
    {3156, "PDF document (*.pdf)"},
    {3157, "The report could not be saved:"},
    {3158, "Project"},
    {3160, "Date"},
    {3161, "Check"},
    {3162, "No problems found"},
    {3163, "Problems found: %d"},
    {3164, "Communication parameters"},
    {3165, "Serial line"},
    {3166, "Baud rate"},
    {3167, "Parity"},
    {3168, "Board ID"},
    {3169, "DALI console port"},
    {3170, "DALI scan"},
    {3171, "DALI-2"},
    {3172, "IP address"},
    {3173, "Subnet mask"},
    {3174, "Gateway"},
    {3175, "enabled"},
    {3176, "disabled"},
    {3177, "not used"},
    {3178, "DALI devices"},
    {3179, "Device"},
    {3180, "Min-Max value"},
    {3181, "Recall level"},
    {3182, "No device is enabled"},
    {3183, "DALI-2 input rules"},
    {3185, "Row"},
    {3186, "channel %d"},
    {3187, "instance %d"},
    {3188, "function %d"},
    {3189, "no function"},
    {3190, "Function rules"},
    {3191, "Chain"},
    {3192, "back to function %d"},
    {3193, "Picture of the rules"},
    {3194, "Inputs"},
    {3195, "Functions"},
    {3196, "DALI targets"},
    {3197, "Bank files"},
    {3198, "File"},
    {3199, "Size (bytes)"},
    {3200, "CRC-32"},
    {3201, "Block checksum"},
    {3202, "Last update"},
    {3203, "Page %d of %d"},
    {3204, "Address"},
    {3205, "Option"},
    {3206, "Read-back"},
    {3207, "Mnemonic"},
    {3208, "Rule in words"},
    {3211, "The project has no enabled rules"},
    {3212, "The project has no function rules"},
    {3213, "yes"},
    {3214, "no"},
    {3215, "Enabled"},
    {3216, "Software code"},
    {3217, "Version"},
    {3219, "Changed since the last update"},

    // 3250-3299: installation and the command line


    // 3300-3349: keyboard, questions and focus in the windows
    {3300, "The block needs more rows than the filter shows from the current row: clear the filter or start higher up."},
    {3301, "Filter cleared to show row %d."},
    {3302, "Cut"},
    {3303, "Clear cells"},
    {3304, "Set Access - Warning Row %d!! Its data (Position %d) overlaps the data of row %d: both enabled rules use the same data index"},


    // 3350-3449: what the project files keep and what the check names
    {3350, "Functions - Error Row %d!! The file holds %d function rows and the table takes %d: this row and those after it would be lost on saving"},
    {3351, "Set Access - Error Row %d!! The file holds %d rules and the table takes %d: this row and those after it would be lost on saving"},
    {3352, "Save all the same and lose those rows?"},
    {3353, "Functions - Error Row %d!! Brightness must be empty or a whole number between 0 and 255"},
    {3354, "Functions - Error Row %d!! Function is empty but the row holds other cells: the row would be neither saved nor compiled"},
    {3355, "Set Access - Error Row %d!! Dev/Sen is empty but the row holds other cells: the row would be neither saved nor compiled"},
    {3356, "The file is empty: it holds neither a header nor a row"},
    {3357, "Warning!! %s is %s: the window shows %s, the converter gets %s"},
    {3358, "Set Access - Warning Row %d!! %s is %s: the window shows %s, the converter gets %s"},
    {3359, "Functions - Warning Row %d!! Channel is empty: compiles as DALI Channel 0"},
    {3360, "Information!! %s is %s: the window does not show it, the converter gets %s"},
    {3361, "Set Access - Information Row %d!! %s is %s: the window does not show it, the converter gets %s"},
    {3362, "missing"},
    {3363, "Information"},
    {3364, "checked"},
    {3365, "not checked"},
    {3366, "nothing"},
    {3367, "the start-break dimming mode"},
    {3368, "event code %d"},
    {3370, "the text holds %s, a character that the project files cannot hold"},
    {3371, "Line %d, column %d (table row %d, %s): the text holds %s, a character that the project files cannot hold"},
    {3372, "%s - Error Row %d!! %s holds %s, a character that the project files cannot hold: type the cell again"},
    {3373, "%s - Warning Row %d!! %s holds %s, a character that the project files cannot hold: the DALI Access window saves the file only once the cell is typed again"},
    {3374, "A byte of the gateway holds a character that the project files cannot hold: type it again or leave it empty"},


    // 3450-3479: writers of a project and the bank set


    // 3480-3529: outputs, project folders and the launcher


    // 3530-3579: languages, locales and palettes


    // 3580-3629: the scripting contract


    // 3630-3679: Windows updaters
    {3630, "Ethernet_Update.exe is a Windows program and no Wine was found to start it: install the package \"wine\" (apt install wine)"},


    // 3680-3699: speed


    // 3700-3799: the handover report
    {3700, "Part %d of %d"},
    {3701, "ch"},
    {3702, "inst"},
    {3703, "off"},
    {3704, "Blue boxes are the inputs: R12 is row 12 of Set Access with its type, its channel number (ch) and its instance (inst); \"off\" marks a rule that is not enabled."},
    {3705, "Green boxes are the function rules: F3 is row 3 of Functions with its function and its mnemonic; * marks a function drawn in more than one part."},
    {3706, "Yellow boxes are the DALI targets that the functions drive."},
    {3707, "A blue line joins an input to the function it starts, a dashed violet line a function to its next function, a yellow line a function to its target."},
    {3708, "row %d"},
    {3709, "error"},
    {3710, "warning"},
    {3711, "Site"},
    {3712, "Site address"},
    {3713, "Customer"},
    {3714, "Installer"},
    {3715, "Company"},
    {3716, "Commissioning date"},
    {3717, "Notes"},
    {3718, "Signatures"},
    {3719, "Name"},
    {3720, "Signature"},
    {3721, "About this report"},
    {3722, "— stands for an empty value: nothing has been entered there."},
    {3723, "CRC-32 is the checksum of a whole bank file, in hexadecimal."},
    {3724, "The block checksum is the one the converter keeps inside a bank file; — where the file has none."},
    {3725, "A function rule with an empty Channel drives %s."},
    {3726, "Times are this computer's local time, with the time zone and its offset from UTC (Coordinated Universal Time)."},
    {3727, "— (drives %s)"},
    {3728, "file %s"},
    {3729, "Handover details"},
    {3730, "Write Report"},
    {3731, "Keep these details in the project and choose where to write the report"},
    {3732, "The handover details cannot be saved"},
    {3733, "IP is the network address of the converter, ID its address on the serial line; RS232 and RS485 are the two kinds of serial line; DALI-2 is the edition of DALI that adds input devices and sensors."},

    // 3900-3949: robustness
    {3900, "Error!! Something stands before the root element (an XML declaration or a comment): no value of the file is read, each would take its default. Remove what stands before the root element"},
    {3901, "Error!! The file holds no DALI2_Access element at its top level: none of its rules and functions is read"},

    // 3950-3969: the version check
    {3950, "Could not check for updates: this program has no web client (its module quillmere_http is missing)"},
    {3951, "Could not check for updates: no web server is set for this program"},
};

}  // namespace

// Returns a view, not a copy: the entries stay in kAddedTexts and their texts are string literals,
// so a caller may keep both while the program runs but must not free them. The vector is filled
// during the program's start-up initialization, so the first call has to come after that, not from
// the initializer of a global in another source file. The same holds for Built_In_Strings, which
// reads this view once, on its first call, and keeps the table it built.
std::span<const BuiltinText> Added_Builtin_Texts() { return kAddedTexts; }

}  // namespace qm
