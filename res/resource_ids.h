#ifndef VEXMIRA_RES_RESOURCE_IDS_H
#define VEXMIRA_RES_RESOURCE_IDS_H

// Command, string and resource numbers. A menu item, a shortcut, a toolbar
// button and a prompt string belong to the same command when they share a
// number; the numbers are the classic framework's, so that strings, commands
// and bar identifiers line up as they always have.

inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDD_ABOUTBOX = 100;

inline constexpr int ID_SEPARATOR = 0;

inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SAVE_AS = 57604;
inline constexpr int ID_FILE_PRINT_SETUP = 57606;
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_FILE_PRINT_DIRECT = 57608;
inline constexpr int ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr int ID_FILE_MRU_FILE1 = 57616;
inline constexpr int ID_FILE_MRU_FILE2 = 57617;
inline constexpr int ID_FILE_MRU_FILE3 = 57618;
inline constexpr int ID_FILE_MRU_FILE4 = 57619;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_EDIT_REDO = 57644;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;

// Commands of the program's own beyond the classic framework's.
inline constexpr int ID_VIEW_FULL_SCREEN = 32900;
inline constexpr int ID_HELP_KEYS = 32901;
inline constexpr int ID_VIEW_WINDOW_GRID = 32902;
inline constexpr int ID_VIEW_ITERATIONS = 32903;
inline constexpr int ID_VIEW_GO_TO = 32904;

inline constexpr int ID_INDICATOR_CAPS = 59137;
inline constexpr int ID_INDICATOR_NUM = 59138;
inline constexpr int ID_INDICATOR_SCRL = 59139;

inline constexpr int AFX_IDW_TOOLBAR = ID_VIEW_TOOLBAR;
inline constexpr int AFX_IDW_STATUS_BAR = ID_VIEW_STATUS_BAR;

inline constexpr int AFX_IDS_APP_TITLE = 57344;
inline constexpr int AFX_IDS_IDLEMESSAGE = 57345;
inline constexpr int AFX_IDS_OPENFILE = 61440;
inline constexpr int AFX_IDS_SAVEFILE = 61441;
inline constexpr int AFX_IDS_ALLFILTER = 61442;
inline constexpr int AFX_IDS_UNTITLED = 61443;

// Printing and print preview: the status box shown while a job prints, the
// preview's bar of buttons, and the texts they fill in.
inline constexpr int IDS_PRINT_PRINTING = 30730;
inline constexpr int IDS_PRINT_ON_THE = 30731;
inline constexpr int IDS_PRINT_CANCEL = 30732;
inline constexpr int IDS_PRINT_SETUP_OK = 30733;
inline constexpr int IDS_PREVIEW_PRINT = 30740;
inline constexpr int IDS_PREVIEW_NEXT = 30741;
inline constexpr int IDS_PREVIEW_PREVIOUS = 30742;
inline constexpr int IDS_PREVIEW_ZOOM_IN = 30743;
inline constexpr int IDS_PREVIEW_ZOOM_OUT = 30744;
inline constexpr int IDS_PREVIEW_CLOSE = 30745;

// Start-up on Linux: the console replies to --help and --version, and the
// messages of the command line and the file dialogs.
inline constexpr int IDS_USAGE = 30850;
inline constexpr int IDS_VERSION_LINE = 30851;
inline constexpr int IDS_PRINT_NO_FILE_NAME = 30852;
inline constexpr int IDS_FOLDER_NOT_FOUND = 30853;
inline constexpr int IDS_FILE_TYPE_FOLDER = 30854;
inline constexpr int IDS_FILE_SIZE_ONE_BYTE = 30855;
inline constexpr int IDS_FILE_SIZE_BYTES = 30856;
inline constexpr int AFX_IDS_PRINTONPORT = 61504;
inline constexpr int AFX_IDS_ONEPAGE = 61505;
inline constexpr int AFX_IDS_TWOPAGE = 61506;
inline constexpr int AFX_IDS_PRINTPAGENUM = 61507;
inline constexpr int AFX_IDS_PRINTTOFILE = 61508;

// The parameters dialog's refusal of a modulus below |Cx| with "Arreglar"
// ticked, and the printer name the status box gives a PDF file.
inline constexpr int IDS_MODULUS_BELOW_CX = 30800;
inline constexpr int IDS_PRINT_TO_PDF = 30801;

// The status bar's pane of the plane coordinates under the pointer, the
// toolbar's window title, and the message of a start without a display.
inline constexpr int IDS_POINTER_POSITION = 30802;
inline constexpr int IDS_TOOLBAR_TITLE = 30803;
inline constexpr int IDS_NO_DISPLAY = 30804;
inline constexpr int ID_INDICATOR_POINTER = IDS_POINTER_POSITION;

// The message pane while a picture computes in the background.
inline constexpr int IDS_COMPUTING = 30805;

// Pegar's refusals: text that is no view, and a grid the dialog cannot show.
inline constexpr int IDS_PASTE_NOT_A_VIEW = 30806;
inline constexpr int IDS_PASTE_GRID = 30807;

// The pointer's pane past twenty digits: its place within the window.
inline constexpr int IDS_POINTER_RELATIVE = 30808;

// A picture the engine could not compute (memory ran out).
inline constexpr int IDS_PICTURE_FAILED = 30809;

// The "Mapa de C" pane: its menu item, title, pointer pane and what N found.
inline constexpr int ID_VIEW_MAP = 32950;
inline constexpr int IDS_MAP_TITLE = 30870;
inline constexpr int IDS_MAP_POINTER = 30871;
inline constexpr int IDS_MAP_CENTRE = 30872;
inline constexpr int IDS_MAP_MISIUREWICZ = 30873;
inline constexpr int IDS_MAP_NO_FEATURE = 30874;
// The keys-and-mouse help: its title and its two column headings.
inline constexpr int IDS_KEYS_TITLE = 30900;
inline constexpr int IDS_KEYS_INPUT = 30901;
inline constexpr int IDS_KEYS_ACTION = 30902;

// Pegar's refusals that say what is wrong, and its note of the options left
// out because they describe no view.
inline constexpr int IDS_PASTE_UNKNOWN_OPTION = 30903;
inline constexpr int IDS_PASTE_BAD_VALUE = 30904;
inline constexpr int IDS_PASTE_MISSING_VALUE = 30905;
inline constexpr int IDS_PASTE_NO_WINDOW = 30906;
inline constexpr int IDS_PASTE_WINDOW_TWICE = 30907;
inline constexpr int IDS_PASTE_BAD_WINDOW = 30908;
inline constexpr int IDS_PASTE_DROPPED = 30909;
inline constexpr int IDS_PASTE_HELP = 30910;

// A display named by the environment that cannot be opened.
inline constexpr int IDS_DISPLAY_UNREACHABLE = 30911;

// "Límite de iteraciones..." and "Ir a...".
inline constexpr int IDS_ITERATIONS_TITLE = 30912;
inline constexpr int IDS_ITERATIONS_LABEL = 30913;
inline constexpr int IDS_ITERATIONS_AUTOMATIC = 30914;
inline constexpr int IDS_ITERATIONS_BAD = 30915;
inline constexpr int IDS_GO_TO_TITLE = 30916;
inline constexpr int IDS_GO_TO_CENTRE = 30917;
inline constexpr int IDS_GO_TO_WIDTH = 30918;
inline constexpr int IDS_GO_TO_BAD = 30919;

// Documents that keep the view: the file filters, the save question, the
// refusals of a view file, and "Exportar imagen" with its dialog and
// progress.
inline constexpr int IDS_EXPORT_TITLE = 30920;
inline constexpr int IDS_EXPORT_WIDTH = 30921;
inline constexpr int IDS_EXPORT_HEIGHT = 30922;
inline constexpr int IDS_EXPORT_SUPERSAMPLE = 30923;
inline constexpr int IDS_EXPORT_STRIP = 30924;
inline constexpr int IDS_EXPORT_PROGRESS = 30925;
inline constexpr int IDS_EXPORT_FILTER = 30926;
inline constexpr int IDS_VIEW_FILTER = 30927;
inline constexpr int IDS_PICTURE_FILTER = 30928;
inline constexpr int IDS_SAVE_CHANGES = 30929;
inline constexpr int IDS_VIEW_FILE_BAD_LINE = 30930;
inline constexpr int IDS_VIEW_FILE_BAD = 30931;
inline constexpr int IDS_VIEW_FILE_NO_VIEW = 30932;
inline constexpr int IDS_VIEW_FILE_GRID = 30933;
inline constexpr int IDS_ANSWER_YES = 30934;
inline constexpr int IDS_ANSWER_NO = 30935;
inline constexpr int IDS_EXPORT_FAILED = 30936;
inline constexpr int ID_FILE_EXPORT_IMAGE = 32960;

// "Ver" > "Coloreado": the three colourings, a palette from a file and back
// to the base colours' palette; the refusal of a palette file.
inline constexpr int ID_VIEW_COLOURING_BANDS = 32970;
inline constexpr int ID_VIEW_COLOURING_SMOOTH = 32971;
inline constexpr int ID_VIEW_COLOURING_DISTANCE = 32972;
inline constexpr int ID_VIEW_LOAD_PALETTE = 32973;
inline constexpr int ID_VIEW_BASE_PALETTE = 32974;
inline constexpr int IDS_PALETTE_BAD = 30940;
// Why a palette file was refused, one text per fault of the engine's reader
// (%1 the line, %2 the number the fault names), and a file too large.
inline constexpr int IDS_PALETTE_MAP_NOT_COLOUR = 30941;
inline constexpr int IDS_PALETTE_MAP_TOO_MANY = 30942;
inline constexpr int IDS_PALETTE_MAP_NO_COLOURS = 30943;
inline constexpr int IDS_PALETTE_GGR_NOT_GRADIENT = 30944;
inline constexpr int IDS_PALETTE_GGR_NO_COUNT = 30945;
inline constexpr int IDS_PALETTE_GGR_ENDS_EARLY = 30946;
inline constexpr int IDS_PALETTE_GGR_NOT_SEGMENT = 30947;
inline constexpr int IDS_PALETTE_GGR_POSITIONS = 30948;
inline constexpr int IDS_PALETTE_GGR_OVERLAP = 30949;
inline constexpr int IDS_PALETTE_GGR_BLENDING = 30950;
inline constexpr int IDS_PALETTE_GGR_COLOURING = 30951;
inline constexpr int IDS_PALETTE_TOO_LARGE = 30952;
inline constexpr int IDS_PALETTE_FILTER = 30953;

inline constexpr int AFX_IDP_FAILED_TO_CREATE_DOC = 61700;
inline constexpr int AFX_IDP_FAILED_TO_START_PRINT = 61702;
inline constexpr int AFX_IDP_COMMAND_FAILURE = 61705;
inline constexpr int AFX_IDP_UNREG_DONE = 61707;
inline constexpr int AFX_IDP_PARSE_REAL = 61713;

// File error texts, one per cause, in the order of the causes.
inline constexpr int AFX_IDP_FILE_NONE = 61856;
inline constexpr int AFX_IDP_FILE_GENERIC = 61857;
inline constexpr int AFX_IDP_FILE_NOT_FOUND = 61858;
inline constexpr int AFX_IDP_FILE_BAD_PATH = 61859;
inline constexpr int AFX_IDP_FILE_TOO_MANY_OPEN = 61860;
inline constexpr int AFX_IDP_FILE_ACCESS_DENIED = 61861;
inline constexpr int AFX_IDP_FILE_INVALID_FILE = 61862;
inline constexpr int AFX_IDP_FILE_REMOVE_CURRENT = 61863;
inline constexpr int AFX_IDP_FILE_DIR_FULL = 61864;
inline constexpr int AFX_IDP_FILE_BAD_SEEK = 61865;
inline constexpr int AFX_IDP_FILE_HARD_IO = 61866;
inline constexpr int AFX_IDP_FILE_SHARING = 61867;
inline constexpr int AFX_IDP_FILE_LOCKING = 61868;
inline constexpr int AFX_IDP_FILE_DISKFULL = 61869;
inline constexpr int AFX_IDP_FILE_EOF = 61870;

#endif
