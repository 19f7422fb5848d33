# Fails when a text a person reads has no finished translation.
#   cmake -DLUPDATE=<lupdate> -DSOURCE_DIR=<checkout> -DWORK_DIR=<scratch folder>
#         "-DOPTIONS=<the lupdate options of src/CMakeLists.txt>" -P tools/check-translations.cmake
#
# Runs lupdate over src/ into a copy of each translations/*.ts, as the build's lupdate target would,
# and reads the copy: a text that is new (added without its translation) or still unfinished fails,
# and so does a translation that drops or adds a %1 of its source. Every text belongs to the one
# context "gsmalarm" (Text::tr, and TABLE_TEXT outside a class): a TABLE_TEXT inside a class's
# function, or a QObject's own tr(), is filed under the class's name, where Text::tr and shown()
# would never find its translation.
cmake_minimum_required(VERSION 3.25)

foreach(variable LUPDATE SOURCE_DIR WORK_DIR)
    if(NOT ${variable})
        message(FATAL_ERROR "check-translations.cmake: ${variable} is not set")
    endif()
endforeach()
separate_arguments(options UNIX_COMMAND "${OPTIONS}")

file(GLOB ts_files "${SOURCE_DIR}/translations/*.ts")
if(NOT ts_files)
    message(FATAL_ERROR "no translations/*.ts under ${SOURCE_DIR}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

set(problems)
foreach(ts IN LISTS ts_files)
    cmake_path(GET ts FILENAME name)
    file(COPY_FILE "${ts}" "${WORK_DIR}/${name}")
    execute_process(COMMAND "${LUPDATE}" ${options} "${SOURCE_DIR}/src" -ts "${WORK_DIR}/${name}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "lupdate failed on ${name}:\n${output}")
    endif()
    file(READ "${WORK_DIR}/${name}" text)
    # A ';' would split CMake's lists; brackets too.
    string(REPLACE ";" "@semicolon@" text "${text}")
    string(REPLACE "[" "@bracket@" text "${text}")
    string(REPLACE "]" "@closing-bracket@" text "${text}")
    string(REGEX MATCHALL "<context>[^<]*<name>[^<]*</name>" contexts "${text}")
    foreach(context IN LISTS contexts)
        string(REGEX REPLACE ".*<name>([^<]*)</name>" "\\1" context "${context}")
        if(NOT context STREQUAL "gsmalarm")
            list(APPEND problems "${name}: texts under \"${context}\": use Text::tr, or move the TABLE_TEXT out of the class")
        endif()
    endforeach()
    # Sources and translations are escaped XML: no '<' inside them but a carriage return's <byte/>.
    set(chars "([^<]|<byte[^>]*>)*")
    string(REGEX MATCHALL "<message>[^<]*<source>${chars}</source>[^<]*(<comment>[^<]*</comment>[^<]*)?<translation[^>]*>${chars}</translation>"
           messages "${text}")
    set(count 0)
    foreach(message IN LISTS messages)
        if(message MATCHES "type=\"(vanished|obsolete)\"")
            continue()
        endif()
        math(EXPR count "${count} + 1")
        string(REGEX REPLACE ".*<source>(${chars})</source>.*" "\\1" source "${message}")
        string(REGEX REPLACE ".*<translation[^>]*>(${chars})</translation>.*" "\\1" translation "${message}")
        if(message MATCHES "type=\"unfinished\"" OR translation STREQUAL "")
            list(APPEND problems "${name}: no translation of \"${source}\"")
            continue()
        endif()
        string(REGEX MATCHALL "%[0-9]+" source_marks "${source}")
        string(REGEX MATCHALL "%[0-9]+" translation_marks "${translation}")
        list(REMOVE_DUPLICATES source_marks)
        list(REMOVE_DUPLICATES translation_marks)
        list(SORT source_marks)
        list(SORT translation_marks)
        if(NOT source_marks STREQUAL translation_marks)
            list(APPEND problems "${name}: \"${translation}\" has ${translation_marks} where its source \"${source}\" has ${source_marks}")
        endif()
    endforeach()
    string(REGEX MATCHALL "<message>" all "${text}")
    list(LENGTH all listed)
    list(LENGTH messages read)
    if(NOT listed EQUAL read)
        list(APPEND problems "${name}: read ${read} of its ${listed} messages (a form this check does not know?)")
    endif()
    if(count EQUAL 0)
        list(APPEND problems "${name}: lupdate found no texts in ${SOURCE_DIR}/src")
    endif()
    message(STATUS "${name}: ${count} texts")
endforeach()

if(problems)
    list(LENGTH problems n)
    list(JOIN problems "\n  " listed)
    message(FATAL_ERROR "${n} problem(s) with the translations (update them with "
        "`cmake --build build --target gsmalarm_text_lupdate`, then translate in translations/*.ts):\n  ${listed}")
endif()
