# Runs a command and records how it ended, which a shell's `wait` blurs (143 for exit(143) and for SIGTERM alike).
# Usage: perl reap.pl PID-FILE STATUS-FILE COMMAND...; writes the command's pid, then "EXIT-CODE SIGNAL".
use strict;
use warnings;

my ($pid_file, $status_file, @command) = @ARGV;
my $pid = fork() // die "reap: fork: $!";
if ($pid == 0) {
    exec { $command[0] } @command or die "reap: exec $command[0]: $!";
}
open(my $out, '>', $pid_file) or die "reap: $pid_file: $!";
print $out "$pid\n";
close $out;
waitpid($pid, 0);
my $status = $?;
open($out, '>', "$status_file.part") or die "reap: $status_file: $!";
printf $out "%d %d\n", $status >> 8, $status & 127;
close $out;
rename("$status_file.part", $status_file) or die "reap: $status_file: $!";
