// Console lines and indicator texts of the Dashboard.

const TAG = '[Dashboard]'
export const LOG = {
  checking: `${TAG} Checking for updates...`,
  checkResult: `${TAG} Update check result:`,
  downloading: `${TAG} Update available, downloading...`,
  checkFailed: `${TAG} Update check failed:`,
  downloadFrom: `${TAG} Starting download from:`,
  downloaded: `${TAG} Download complete, saved to:`,
  downloadFailed: `${TAG} Download failed:`,
  toggleMenu: `${TAG} Toggle menu`,
  installing: `${TAG} Installing update from:`,
  installStarted: `${TAG} Installation started`,
  installFailed: `${TAG} Installation failed:`,
  dataCheckFailed: `${TAG} Data update check failed:`,
  forceFailed: `${TAG} Force data update failed:`,
}

export const STATUS_TEXT = {
  syncing: '数据更新中',
  checkUpdated: '数据已更新',
  upToDate: '数据已是最新',
  checkFailed: '数据更新检查失败',
  forceUpdated: '数据已更新，请刷新页面',
  forceFailed: '数据更新失败',
}

// How long the blue "updated" indicator stays before it goes for good.
export const UPDATED_VISIBLE_MS = 5000
// The chart waits this long after being opened before it draws its grid.
export const ZHENFA_DELAY_MS = 100
