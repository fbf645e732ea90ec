import { defineStore } from 'pinia'
import { ref } from 'vue'
import { errorText, invoke, isHostMode } from '../host/host.js'
import { mockLotteryTypes, mockPage } from '../host/mock.js'

const TAG = '[LotteryStore]'
const LOG = {
  loadingTypes: `${TAG} Loading lottery types...`,
  webMode: `${TAG} Web mode: using mock data`,
  loadedTypes: `${TAG} Loaded lottery types:`,
  typesFailed: `${TAG} Failed to load lottery types:`,
  selecting: `${TAG} Selecting lottery type:`,
  loadedRecords: `${TAG} Loaded records:`,
  recordsFailed: `${TAG} Failed to load lottery records:`,
}

// Decided once: the host injects its objects before this script loads.
const hostMode = isHostMode()

function paginationOf(page) {
  return {
    page: page.page,
    pageSize: page.page_size,
    total: page.total,
    totalPages: page.total_pages,
  }
}

export const useLotteryStore = defineStore('lottery', () => {
  const lotteryTypes = ref([])
  const currentType = ref(null)
  const records = ref([])
  const pagination = ref({ page: 1, pageSize: 20, total: 0, totalPages: 0 })
  const loading = ref(false)
  // The message of the last failed store command, whichever it was.
  const error = ref(null)
  // Each screen shows the failure of its own load only: the Sidebar the game
  // list's, the table the page's. A load of the other kind, which also
  // resets `error`, leaves these alone; only a load of the same kind that
  // succeeds clears one.
  const lotteryTypesError = ref(null)
  const recordsError = ref(null)
  const sortDesc = ref(true)

  // Page requests may overlap (quick clicks) and the native side answers them
  // in any order; only the newest one may touch the table's state.
  let latestRecordsRequest = 0

  async function loadLotteryTypes() {
    loading.value = true
    error.value = null
    console.log(LOG.loadingTypes)
    try {
      let types
      if (hostMode) {
        types = await invoke('get_lottery_types')
      } else {
        console.log(LOG.webMode)
        types = mockLotteryTypes
      }
      console.log(LOG.loadedTypes, types.length, 'types')
      lotteryTypes.value = types
      lotteryTypesError.value = null
    } catch (err) {
      // The list stays empty, so the Sidebar shows the message rather than
      // sample games that the file does not hold.
      console.error(LOG.typesFailed, err)
      error.value = errorText(err)
      lotteryTypesError.value = error.value
      lotteryTypes.value = []
    } finally {
      loading.value = false
    }
  }

  async function selectLotteryType(type, page = 1) {
    const request = ++latestRecordsRequest
    const isLatest = () => request === latestRecordsRequest
    loading.value = true
    error.value = null
    console.log(LOG.selecting, type)
    currentType.value = type
    try {
      let result
      if (hostMode) {
        result = await invoke('get_lottery_records', {
          lotteryType: type,
          page,
          pageSize: pagination.value.pageSize,
          sortDesc: sortDesc.value,
        })
      } else {
        console.log(LOG.webMode)
        result = mockPage
      }
      if (!isLatest()) return
      console.log(LOG.loadedRecords, result.data.length, 'total:', result.total)
      records.value = result.data
      pagination.value = paginationOf(result)
      recordsError.value = null
    } catch (err) {
      if (!isLatest()) return
      // No rows and nothing to page through: the table shows the message
      // where the rows would be.
      console.error(LOG.recordsFailed, err)
      error.value = errorText(err)
      recordsError.value = error.value
      records.value = []
      pagination.value = { page: 1, pageSize: pagination.value.pageSize, total: 0, totalPages: 0 }
    } finally {
      if (isLatest()) loading.value = false
    }
  }

  async function changePage(page) {
    if (currentType.value === null) return
    await selectLotteryType(currentType.value, page)
  }

  function setPageSize(size) {
    pagination.value.pageSize = size
  }

  function setSortOrder(flag) {
    sortDesc.value = flag
  }

  async function refreshWithSort() {
    if (currentType.value === null) return
    await selectLotteryType(currentType.value, 1)
  }

  function clearCurrentType() {
    currentType.value = null
  }

  return {
    lotteryTypes,
    currentType,
    records,
    pagination,
    loading,
    error,
    lotteryTypesError,
    recordsError,
    sortDesc,
    loadLotteryTypes,
    selectLotteryType,
    changePage,
    setPageSize,
    setSortOrder,
    refreshWithSort,
    clearCurrentType,
  }
})
