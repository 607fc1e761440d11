# The browser's build (emcmake cmake, from make web): the machine, the
# program around it and the debugger over the web host, without the window,
# its menus and libpng. Nothing is fetched at build time: no ports.
file(GLOB MO6_WEB_SOURCES CONFIGURE_DEPENDS
  src/machine/*.cpp src/machine/*/*.cpp src/app/*.cpp src/debugger/*.cpp src/front/web/*.cpp)
list(FILTER MO6_WEB_SOURCES EXCLUDE REGEX "/src/app/surfaces_png.cpp$")
add_executable(mo6box ${MO6_WEB_SOURCES})
target_include_directories(mo6box PRIVATE src/machine src)
target_compile_definitions(mo6box PRIVATE MO6_VERSION="${PROJECT_VERSION}" MO6_DATA_DIR="/mo6box")
# The page's own script starts the machine once its files are in place.
target_link_options(mo6box PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8,FS
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sMODULARIZE=1 -sEXPORT_NAME=createMo6 -sENVIRONMENT=web -lidbfs.js
  -sINCOMING_MODULE_JS_API=onTitle,onWindow,onMenu,onScreenshot,print,printErr,locateFile,noInitialRun)
