# Turns a manual page into a C++ source file holding its text as a terminal shows it
# (plain ASCII, no bold or underline), so a program can print its own page.
# Run with -DPAGE=the .1 file -DOUT=the .cpp file -DNAME=the array's name -DGROFF=groff
# (empty when groff is missing: the page's source text is embedded instead).
if(GROFF)
  execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou -rLL=78n -rcR=1 ${PAGE}
    OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
    message(FATAL_ERROR "groff could not render ${PAGE}: ${errors}")
  endif()
  # The page header and footer are set apart by runs of blank lines: keep one.
  string(REGEX REPLACE "\n\n\n+" "\n\n" text "${text}")
  string(REGEX REPLACE "^\n+" "" text "${text}")
else()
  file(READ ${PAGE} text)
endif()
if(text MATCHES "\\)PAGE\"")
  message(FATAL_ERROR "${PAGE} holds the text that ends the raw string")
endif()
file(WRITE ${OUT} "// Generated from ${PAGE} by man/page_text.cmake: do not edit.\n"
  "extern const char ${NAME}[];\n"
  "const char ${NAME}[] = R\"PAGE(${text})PAGE\";\n")
