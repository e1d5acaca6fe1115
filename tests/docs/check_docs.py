#!/usr/bin/env python3
"""The documentation against the code beside it.

- Runs every command of the README's shell sessions (```console blocks, lines
  starting with "$ ") in a scratch folder that sees the build as build/ and
  the examples as examples/, and compares what they print (standard output
  and standard error) with the lines the README shows after them.
- Runs the README's install command with HOME in the scratch folder and
  checks that every ~/... path the README names was installed.
- Runs the converter commands of docs/ that draw its pictures and compares
  what they make with the pictures there.
- Checks that every script the README's commands start exists, that every
  link and picture of the README, CHANGELOG.md and docs/*.md leads to a file
  of the project and, with #anchor, to one of its headings, and that the
  README links every page of docs/ and stays under 150 lines, and that the
  version the pages and the changelog name is the project's.

    check_docs.py SOURCE_DIR BUILD_DIR
"""
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

failures = []


def fail(text):
    failures.append(text)


def blocks(text):
    """Fenced code blocks as (info string, lines, first line number)."""
    found, info, lines, start = [], None, [], 0
    for number, line in enumerate(text.split("\n"), 1):
        fence = re.match(r"^(```+|~~~+)\s*(\S*)", line)
        if fence and info is None:
            info, lines, start = fence.group(2), [], number + 1
        elif fence and info is not None:
            found.append((info, lines, start))
            info = None
        elif info is not None:
            lines.append(line)
    return found


def prose(text):
    """The text outside fenced code blocks and inline code."""
    out, inside = [], False
    for line in text.split("\n"):
        if re.match(r"^(```+|~~~+)", line):
            inside = not inside
            out.append("")
            continue
        out.append("" if inside else re.sub(r"`[^`]*`", "", line))
    return "\n".join(out)


def anchors(text):
    """GitHub's anchors of a page's headings."""
    seen, result = {}, set()
    for line in prose(text).split("\n"):
        heading = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
        if not heading:
            continue
        slug = re.sub(r"[^\w\- ]", "", heading.group(1).strip().lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        result.add(slug if count == 0 else f"{slug}-{count}")
    return result


def raw_headings(text):
    # Headings with inline code keep the code's text in their anchor.
    kept = []
    inside = False
    for line in text.split("\n"):
        if re.match(r"^(```+|~~~+)", line):
            inside = not inside
        elif not inside and re.match(r"^#{1,6}\s", line):
            kept.append(line.replace("`", ""))
    return "\n".join(kept)


def check_links(source, page):
    text = page.read_text(encoding="utf-8")
    for target in re.findall(r"!?\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)", prose(text)):
        if re.match(r"^[a-z]+:", target):
            continue
        path, _, anchor = target.partition("#")
        where = (page.parent / path).resolve() if path else page.resolve()
        name = f"{page.relative_to(source)}: link '{target}'"
        if source.resolve() not in where.parents and where != source.resolve():
            fail(f"{name} leads out of the project")
        elif not where.exists():
            fail(f"{name} leads to no file")
        elif anchor:
            if where.suffix != ".md":
                fail(f"{name} has an anchor into a file that is not a page")
            elif anchor not in anchors(raw_headings(where.read_text(encoding="utf-8"))):
                fail(f"{name}: no heading of {where.name} has the anchor '{anchor}'")


def run_sessions(source, build, readme, scratch):
    (scratch / "build").symlink_to(build.resolve())
    (scratch / "examples").symlink_to((source / "examples").resolve())
    env = dict(os.environ, LC_ALL="C.UTF-8", HOME=str(scratch / "home"))
    env.pop("LANG", None)
    env.pop("LC_NUMERIC", None)
    sessions = 0
    for info, lines, start in blocks(readme):
        if info != "console":
            continue
        commands = []  # (line number, command, expected output lines)
        for offset, line in enumerate(lines):
            if line.startswith("$ "):
                commands.append((start + offset, line[2:], []))
            elif commands:
                commands[-1][2].append(line)
            else:
                fail(f"README.md:{start + offset}: output before the first command of a session")
        for number, command, expected in commands:
            sessions += 1
            done = subprocess.run(["bash", "-c", command], cwd=scratch, env=env, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, timeout=120)
            shown = done.stdout.decode("utf-8", "replace").replace("\r\n", "\n").split("\n")
            if shown and shown[-1] == "":
                shown.pop()
            if shown != expected:
                fail(f"README.md:{number}: '{command}' printed\n  " + "\n  ".join(shown) +
                     "\nwhere the README shows\n  " + "\n  ".join(expected))
    if sessions == 0:
        fail("README.md has no shell session (```console block) to run")


def run_install(source, build, readme, scratch):
    """The README's `cmake --install` line, into HOME in the scratch folder."""
    commands = [line for info, lines, _ in blocks(readme) if info == "sh" for line in lines
                if line.startswith("cmake --install ")]
    if not commands:
        fail("README.md shows no 'cmake --install' command")
        return
    home = scratch / "home"
    home.mkdir(exist_ok=True)
    env = dict(os.environ, HOME=str(home))
    for command in commands:
        done = subprocess.run(["bash", "-c", command], cwd=scratch, env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=120)
        if done.returncode != 0:
            fail(f"README.md: '{command}' failed:\n{done.stdout.decode('utf-8', 'replace')}")
            return
    names = re.findall(r"`~/([^`\s]+)`", readme)
    if not names:
        fail("README.md names no installed path (~/...)")
    for name in names:
        if not (home / name).exists():
            fail(f"README.md names ~/{name}, which the install did not make")


def run_picture_commands(source, pages, scratch):
    """The converter commands of the pages that write into docs/ make, in the
    scratch folder, the same files as the pictures of docs/."""
    made = scratch / "docs"
    made.mkdir()
    for page in pages:
        text = page.read_text(encoding="utf-8")
        for info, lines, start in blocks(text):
            for offset, line in enumerate(lines):
                if info != "sh" or not line.startswith("build/bin/pelvaro-convert ") or " docs/" not in line:
                    continue
                done = subprocess.run(["bash", "-c", line], cwd=scratch, stdout=subprocess.PIPE,
                                      stderr=subprocess.STDOUT, timeout=120)
                if done.returncode != 0:
                    fail(f"{page.name}:{start + offset}: '{line}' failed:\n{done.stdout.decode('utf-8', 'replace')}")
    for picture in sorted(made.iterdir()):
        shown = source / "docs" / picture.name
        if not shown.exists():
            fail(f"a command of docs/ writes docs/{picture.name}, which the project lacks")
        elif shown.read_bytes() != picture.read_bytes():
            fail(f"docs/{picture.name} is not what the command shown beside it makes now")


def check_versions(source, pages):
    """The version the pages name (the zip, --version, the changelog's newest
    entry) is the project's."""
    project = re.search(r"project\(Pelvaro VERSION ([0-9.]+)", (source / "CMakeLists.txt").read_text())
    if not project:
        fail("CMakeLists.txt names no project version")
        return
    version = project.group(1)
    for page in pages:
        text = page.read_text(encoding="utf-8")
        for named in re.findall(r"Pelvaro-([0-9.]+)-win64|pelvaro-convert ([0-9][0-9.]*)\b", text):
            for found in named:
                if found and found != version:
                    fail(f"{page.relative_to(source)} names version {found}, the project is {version}")
    changelog = source / "CHANGELOG.md"
    if changelog.exists():
        newest = re.search(r"^## ([0-9][0-9.]*)", changelog.read_text(encoding="utf-8"), re.M)
        if not newest or newest.group(1) != version:
            fail(f"CHANGELOG.md's newest version is not the project's {version}")


def check_scripts(source, readme):
    for info, lines, start in blocks(readme):
        for offset, line in enumerate(lines):
            command = line[2:] if info == "console" and line.startswith("$ ") else line if info == "sh" else ""
            for script in re.findall(r"\bbash\s+(\S+\.sh)", command):
                if not (source / script).is_file():
                    fail(f"README.md:{start + offset}: no script {script}")


def main():
    source, build = Path(sys.argv[1]), Path(sys.argv[2])
    readme_path = source / "README.md"
    readme = readme_path.read_text(encoding="utf-8")
    if readme.count("\n") >= 150:
        fail(f"README.md has {readme.count(chr(10))} lines, not under 150")
    pages = sorted((source / "docs").glob("*.md"))
    for page in pages:
        if not re.search(rf"\(docs/{re.escape(page.name)}(#[^)]*)?\)", readme):
            fail(f"README.md does not link docs/{page.name}: give it a row in the README's Documentation table")
    for page in [readme_path, source / "CHANGELOG.md", *pages]:
        if page.exists():
            check_links(source, page)
        else:
            fail(f"{page.relative_to(source)} is missing")
    check_scripts(source, readme)
    check_versions(source, [readme_path, *pages])
    with tempfile.TemporaryDirectory(prefix="pelvaro-docs-") as folder:
        scratch = Path(folder)
        run_sessions(source, build, readme, scratch)
        run_install(source, build, readme, scratch)
        run_picture_commands(source, pages, scratch)
    for text in failures:
        print(text, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
