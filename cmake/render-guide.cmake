# Renders the players' guide for the release zip (cmake -P, run by the build):
#   -DCMARK=cmark-gfm -DSOURCE=docs/guide-ja.md -DIMAGES=docs/images -DREADME_SOURCE=...
#   -DPAGE=.../使い方.html -DREADME=.../はじめにお読みください.txt -DVERSION=0.16a
# The page is UTF-8 HTML with a head of its own (charset, title = the guide's first heading, a
# little style for tables and pictures); a picture that also exists as NAME@1.5x.png (taken at
# 144 DPI) is offered in both sizes, so the browser takes the sharp one on a 150% display.
# The guide's own markup beyond Markdown: "## Heading {#id}" gives the heading that id (for the
# table of contents and links between sections); @VERSION@ is the build's version and
# @RELEASE_DATE@ the date of the newest entry of 更新履歴 ("- **0.16a**（2026年12月13日）: ..."),
# so each fact has one place. Runs of two or more full-width Latin letters (ＣＧ, ＨＰ) are kept
# on one line.
# The read-me text is written as Notepad of every Windows version reads it: UTF-8 with a
# byte-order mark and CR LF line ends.
cmake_minimum_required(VERSION 3.21)
foreach(var CMARK SOURCE IMAGES README_SOURCE PAGE README VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "render-guide.cmake: ${var} is not set")
  endif()
endforeach()

execute_process(COMMAND ${CMARK} --extension table --validate-utf8 ${SOURCE}
                OUTPUT_VARIABLE body RESULT_VARIABLE failed ERROR_VARIABLE error)
if(failed)
  message(FATAL_ERROR "cmark-gfm could not render ${SOURCE}: ${error}")
endif()

file(STRINGS ${SOURCE} first_heading REGEX "^# " LIMIT_COUNT 1 ENCODING UTF-8)
string(REGEX REPLACE "^# *" "" title "${first_heading}")

# Heading ids: cmark-gfm leaves "{#id}" as text at the heading's end.
string(REGEX REPLACE "<h([1-6])>([^\n]*) {#([a-z0-9-]+)}</h[1-6]>" "<h\\1 id=\"\\3\">\\2</h\\1>" body "${body}")
if(body MATCHES "{#[a-z0-9-]+}")
  message(FATAL_ERROR "render-guide.cmake: ${SOURCE} has a {#id} outside the end of a heading")
endif()

file(STRINGS ${SOURCE} newest_entry REGEX "^- \\*\\*[^*]+\\*\\*（[0-9]+年[0-9]+月[0-9]+日）" LIMIT_COUNT 1 ENCODING UTF-8)
if(NOT newest_entry MATCHES "^- \\*\\*([^*]+)\\*\\*（([0-9]+年[0-9]+月[0-9]+日)）")
  message(FATAL_ERROR "render-guide.cmake: ${SOURCE} has no 更新履歴 entry \"- **VERSION**（DATE）: ...\"")
endif()
set(release_date "${CMAKE_MATCH_2}")
string(REPLACE "@VERSION@" "${VERSION}" body "${body}")
string(REPLACE "@RELEASE_DATE@" "${release_date}" body "${body}")

# A line may break between any two full-width letters; a short word such as ＣＧ stays whole.
set(letters "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ")
string(LENGTH "${letters}" bytes)
set(alternatives "")
foreach(at RANGE 0 ${bytes} 3)
  if(at LESS bytes)
    string(SUBSTRING "${letters}" ${at} 3 letter)
    list(APPEND alternatives "${letter}")
  endif()
endforeach()
list(JOIN alternatives "|" letter)
string(REGEX REPLACE "((${letter})(${letter})+)" "<span class=\"nw\">\\1</span>" body "${body}")
# Not inside an attribute (a picture's alt text): there the word goes back as it was.
set(previous "")
while(NOT previous STREQUAL body)
  set(previous "${body}")
  string(REGEX REPLACE "(=\"[^\"<>]*)<span class=\"nw\">([^<]*)</span>" "\\1\\2" body "${body}")
endwhile()

# Pictures taken at 144 DPI beside those taken at 96 DPI.
string(REGEX MATCHALL "src=\"images/[A-Za-z0-9_.-]+\\.png\"" pictures "${body}")
list(REMOVE_DUPLICATES pictures)
foreach(src IN LISTS pictures)
  string(REGEX REPLACE "^src=\"images/(.*)\\.png\"$" "\\1" name "${src}")
  if(EXISTS ${IMAGES}/${name}@1.5x.png)
    string(REPLACE "${src}" "${src} srcset=\"images/${name}.png 1x, images/${name}@1.5x.png 1.5x\"" body "${body}")
  endif()
endforeach()

set(head [=[<!DOCTYPE html>
<html lang="ja">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>@TITLE@</title>
<style>
body { font-family: "Yu Gothic UI", "Meiryo UI", Meiryo, "MS UI Gothic", sans-serif; line-height: 1.7;
       max-width: 50em; margin: 1em auto; padding: 0 1em; }
h1, h2, h3 { line-height: 1.3; }
h2 { margin-top: 2em; border-bottom: 1px solid; }
table { border-collapse: collapse; margin: 0.8em 0; }
th, td { border: 1px solid #888; padding: 0.2em 0.7em; vertical-align: top; }
th { background: #eee; }
img { max-width: 100%; height: auto; border: 1px solid #aaa; }
code { font-family: Consolas, "MS Gothic", monospace; }
/* Narrow windows: long paths and commands break rather than widen the page. */
td, li, p { overflow-wrap: anywhere; }
.nw { white-space: nowrap; }
</style>
</head>
<body>
]=])
string(REPLACE "@TITLE@" "${title}" head "${head}")
file(WRITE ${PAGE} "${head}${body}</body>\n</html>\n")

file(READ ${README_SOURCE} text)
string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 bom)
file(WRITE ${README} "${bom}${text}")
