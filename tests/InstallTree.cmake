# Installs the build into a fresh folder, as a package would
# (DESTDIR=<OUT> cmake --install <BUILD> --prefix /usr), checks that the program,
# its desktop entry, icon and media plug-ins are there, and runs the core and
# media tests' own programs from the installed bin/ folder: they must find the
# installed assets and plug-ins, not the build tree's.
file(REMOVE_RECURSE ${OUT})
set(ENV{DESTDIR} ${OUT})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix /usr
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file bin/tarmola share/applications/tarmola.desktop share/icons/hicolor/scalable/apps/tarmola.svg
    share/tarmola/assets/help/index.html lib/tarmola/libtarmola-ffmpeg.so lib/tarmola/libtarmola-fluidsynth.so
    lib/tarmola/libtarmola-qtaudio.so
    lib/tarmola/libtarmola-qtcamera.so lib/tarmola/libtarmola-curl.so)
  if(NOT EXISTS ${OUT}/usr/${file} OR IS_SYMLINK ${OUT}/usr/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
if(EXISTS ${OUT}/usr/share/tarmola/assets/desktop)
  message(FATAL_ERROR "the desktop entry's folder was installed among the assets")
endif()
# A hard link keeps the program's own path in the installed tree.
file(CREATE_LINK ${TEST_PROGRAM} ${OUT}/usr/bin/test_core COPY_ON_ERROR)
execute_process(COMMAND ${OUT}/usr/bin/test_core --gtest_filter=ArtFolder.*:CursorDMTest.EveryCursor*
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE_RECURSE ${OUT})
  message(FATAL_ERROR "the installed tree's program does not find its assets")
endif()
# The media plug-ins are found from the installed bin/ folder too.
file(CREATE_LINK ${MEDIA_TEST_PROGRAM} ${OUT}/usr/bin/test_media COPY_ON_ERROR)
execute_process(COMMAND ${OUT}/usr/bin/test_media --gtest_filter=MediaPlugins.TheCodecsAndTheSynthesizer*
  RESULT_VARIABLE result)
file(REMOVE_RECURSE ${OUT})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the installed tree's program does not find its media plug-ins")
endif()
