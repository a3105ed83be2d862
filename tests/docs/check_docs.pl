#!/usr/bin/perl
# Checks the documents of a source tree: README.md and docs/*.md.
#
#   check_docs.pl <root>
#
# - Every relative link leads to a file or folder that exists, and every
#   anchor (#...) to a heading of its document, named as GitHub names it:
#   lower case, punctuation dropped, spaces turned into '-', a repeated name
#   numbered -1, -2, ... Links to other sites are not fetched.
# - Every command the documents quote can run: a path into the tree
#   (scripts/..., bench/..., examples/..., ...) names a file that exists, a
#   preset (--preset <name>) is in CMakePresets.json, and a build target
#   (--target <name>) is defined by a CMakeLists.txt or a cmake/ module.
# Prints one line per fault, as <file>:<line>: <what>, and exits 1 if any.
# Core Perl only, so that it runs on any machine that builds the project.
use strict;
use warnings;

my $root = shift @ARGV or die "usage: check_docs.pl <root>\n";
$root =~ s{/+$}{};

# The top folders of the tree whose paths a command may quote. Paths into
# build/ and dist/ are made by the build, so they are not looked for.
my $tree_path = qr{(?:scripts|bench|tests|examples|cmake|src|java|fuzz|simulator|docs|\.ci)/};

my @faults;
my ($links, $commands) = (0, 0);
my %anchors_of;    # document path -> { anchor => 1 }

sub fault { my ($file, $line, $what) = @_; push @faults, "$file:$line: $what"; }

sub read_lines {
  my ($path) = @_;
  open(my $in, '<', $path) or return;
  my @lines = <$in>;
  close $in;
  chomp @lines;
  return @lines;
}

# The lines of a document with a flag for each: inside a fenced code block,
# and the block's language.
sub scan {
  my @lines = @_;
  my ($fence, $language) = (undef, '');
  my @scanned;
  for my $text (@lines) {
    if (!defined $fence && $text =~ /^\s*(```+|~~~+)\s*([\w-]*)/) {
      ($fence, $language) = ($1, $2);
      push @scanned, [$text, 'fence', ''];
    } elsif (defined $fence && $text =~ /^\s*\Q$fence\E\s*$/) {
      undef $fence;
      push @scanned, [$text, 'fence', ''];
    } else {
      push @scanned, [$text, defined $fence ? 'code' : 'text', $language];
    }
  }
  return @scanned;
}

# GitHub's anchor for a heading's text.
sub anchor_of {
  my ($heading) = @_;
  $heading =~ s/!?\[([^\]]*)\]\([^)]*\)/$1/g;    # a link counts by its text
  $heading =~ s/<[^>]+>//g;                        # inline HTML
  $heading =~ tr/`*//d;                            # code and emphasis marks
  $heading = lc $heading;
  $heading =~ s/[^a-z0-9_\- \x80-\xff]//g;
  $heading =~ s/ /-/g;
  return $heading;
}

sub anchors {
  my ($path) = @_;
  return $anchors_of{$path} if $anchors_of{$path};
  my %seen;
  my %anchors;
  for my $line (scan(read_lines($path))) {
    my ($text, $kind) = @$line;
    next unless $kind eq 'text' && $text =~ /^#{1,6}\s+(.*?)\s*#*\s*$/;
    my $anchor = anchor_of($1);
    my $count = $seen{$anchor}++;
    $anchors{$count ? "$anchor-$count" : $anchor} = 1;
  }
  return $anchors_of{$path} = \%anchors;
}

sub folder_of { my ($path) = @_; return $path =~ m{^(.*)/} ? $1 : '.'; }

sub check_link {
  my ($document, $line, $target) = @_;
  $links++;
  $target =~ s/^<(.*)>$/$1/;
  $target =~ s/\s+"[^"]*"$//;    # a title
  return if $target =~ /^[a-z][a-z0-9+.-]*:/i;    # another site, mail
  my ($file, $anchor) = split /#/, $target, 2;
  my $path = length $file ? folder_of("$root/$document") . "/$file" : "$root/$document";
  if (!-e $path) {
    fault($document, $line, "link to $target: no such file");
    return;
  }
  return unless defined $anchor && length $anchor;
  return unless $path =~ /\.md$/i;
  fault($document, $line, "link to $target: no heading with the anchor #$anchor")
    unless anchors($path)->{$anchor};
}

my %presets = map { $_ => 1 } (join('', read_lines("$root/CMakePresets.json")) =~ /"name"\s*:\s*"([^"]+)"/g);

my %targets;
sub find_cmake_files {
  my ($folder) = @_;
  opendir(my $dir, $folder) or return ();
  my @found;
  for my $entry (sort readdir $dir) {
    next if $entry =~ /^\./ || ($folder eq $root && $entry =~ /^(build|dist)$/);
    my $path = "$folder/$entry";
    if (-d $path) { push @found, find_cmake_files($path); }
    elsif ($entry eq 'CMakeLists.txt' || $entry =~ /\.cmake$/) { push @found, $path; }
  }
  closedir $dir;
  return @found;
}
for my $cmake (find_cmake_files($root)) {
  my $text = join("\n", read_lines($cmake));
  $targets{$1} = 1 while $text =~ /\b(?:add_custom_target|add_library|add_executable|add_jar)\(\s*([\w.-]+)/g;
}

# A command the documents quote, as words.
sub check_command {
  my ($document, $line, $command) = @_;
  $commands++;
  my @words = split /\s+/, $command;
  for my $i (0 .. $#words) {
    my $word = $words[$i];
    $word =~ s/^['"(]+|['"),;:.]+$//g;
    if ($word =~ /^$tree_path/ && $word !~ /[<>*\$\[\]{}]|\.\.\./) {
      fault($document, $line, "command quotes $word: no such file") unless -e "$root/$word";
    }
    next unless $i < $#words;
    my $value = $words[$i + 1];
    $value =~ s/['"),;]+$//;
    next if $value =~ /[<>\$]/;
    if ($word eq '--preset') {
      fault($document, $line, "command uses preset $value: not in CMakePresets.json") unless $presets{$value};
    } elsif ($word eq '--target') {
      fault($document, $line, "command builds target $value: no such target") unless $targets{$value};
    }
  }
}

my @documents = ('README.md');
if (opendir(my $docs, "$root/docs")) {
  push @documents, map {"docs/$_"} sort grep {/\.md$/} readdir $docs;
  closedir $docs;
}

for my $document (@documents) {
  my $number = 0;
  my %defined;
  for my $line (scan(read_lines("$root/$document"))) {
    my ($text, $kind, $language) = @$line;
    $number++;
    if ($kind eq 'code') {
      check_command($document, $number, $text) if $language =~ /^(sh|bash|shell|console|bat)$/;
      next;
    }
    next if $kind ne 'text';
    my @spans = $text =~ /`([^`]+)`/g;
    check_command($document, $number, $_) for @spans;
    (my $prose = $text) =~ s/`[^`]*`//g;
    check_link($document, $number, $1) while $prose =~ /\]\(\s*([^()\s]*(?:\([^)]*\)[^()\s]*)*(?:\s+"[^"]*")?)\s*\)/g;
    check_link($document, $number, $1) if $prose =~ /^\s*\[[^\]]+\]:\s*(\S+)/;
  }
}

print "$_\n" for @faults;
printf "%d documents, %d links, %d lines of commands and code: %s\n", scalar(@documents), $links, $commands,
  @faults ? scalar(@faults) . " faults" : "every link and command holds";
exit(@faults ? 1 : 0);
