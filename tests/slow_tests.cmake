# Read by ctest after the GoogleTest cases are listed: the cases that take longest (up to a
# minute and more each under the sanitizers) get a cost, so that a first `ctest -j` in a
# fresh build folder, which has no timings of an earlier run, starts them first instead of
# ending with one of them running alone. Later runs go by the timings ctest keeps.
#   NAME SECONDS (about what the case takes under the sanitizers)
set(vecfont_slow_tests
  CheckArea.ReportsOfEveryShippedFontAreThoseOfWholeScreenClearsAndScans 75
  PlotterTool.ARasterOfTooManyRowsIsRefusedBeforeItIsMade 70
  LffLibrary.EveryInstalledFontImportsAndKeepsItsVertices 60
  ToolCommandLine.EveryOptionTheHelpListsIsKnownWhenNamed 55
  WorkBudget/EveryCommandOnACostlyFont.EndsNamingTheGlyphsItStopped/check 25
  WorkBudget/EveryCommandOnACostlyFont.EndsNamingTheGlyphsItStopped/sheet 25
  WorkBudget/EveryCommandOnACostlyFont.EndsNamingTheGlyphsItStopped/export 25
  WorkBudget/EveryCommandOnACostlyFont.EndsNamingTheGlyphsItStopped/render 25
  WorkBudget/EveryCommandOnACostlyFont.EndsNamingTheGlyphsItStopped/text 25
  WorkBudget/EveryCommandOnACostlyFont.EndsNamingTheGlyphsItStopped/draw 25
  Draw.CompiledMacrosMatchThePlainScan 40
  WorkBudget.TheFontListingSharesOneBudget 35
  SvgFontRoundTrip.ExportThenImportGivesTheSameGlyphs 30
  FontsPreviewCommand.WritesSvgPdfAndPng 30
  ForbiddenCommands.AgreeWithTheInterpreter 25
  SvgXml.ExportedFontsAreWellFormedWhateverTheirNames 25
  Draw.WorkThatMultipliesThroughXEndsAtTheLimit 20)
set(names "")
set(costs "")
list(LENGTH vecfont_slow_tests count)
math(EXPR last "${count} - 1")
foreach(at RANGE 0 ${last} 2)
  math(EXPR next "${at} + 1")
  list(GET vecfont_slow_tests ${at} name)
  list(GET vecfont_slow_tests ${next} seconds)
  list(APPEND names "${name}")
  list(APPEND costs ${seconds})
endforeach()
# A case of a table is named with its parameter after "  # "; a case renamed or removed is
# passed over.
foreach(test IN LISTS vecfont_tests_TESTS)
  string(REGEX REPLACE "  # .*$" "" name "${test}")
  list(FIND names "${name}" found)
  if(NOT found EQUAL -1)
    list(GET costs ${found} seconds)
    set_tests_properties("${test}" PROPERTIES COST ${seconds})
  endif()
endforeach()
