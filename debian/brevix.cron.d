# /etc/cron.d/brevix: the daily callbook refresh for systems without systemd. Where
# systemd runs, brevix-refresh.timer does it and this line does nothing; to refresh at
# another time, change the timer (systemctl edit brevix-refresh.timer) or this line.
# Once the package is removed (not purged) the line does nothing either.
# Settings: /etc/brevix/refresh.conf. The outcome of the last run: samapi status.
# The refresh prints nothing unless a release was refused, the refresh failed or the
# callbook is stale (older than MAX_REFRESH_AGE_DAYS, said once a day), so cron mails
# root only when something needs the sysop.
#
# m  h  dom mon dow  user  command
47 7  *   *   *    root  test -x /usr/bin/samapi || exit 0; [ -d /run/systemd/system ] || /usr/bin/samapi refresh --settings /etc/brevix/refresh.conf
